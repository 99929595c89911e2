"""The launcher's side of X11 startup notification, for the desktop suite.

A launcher that starts a program with DESKTOP_STARTUP_ID shows a busy pointer until the program
says, in a message to the root window, that the startup sequence is over ("remove: ID=..."). The
message goes out as client messages of 20 bytes, the first of type _NET_STARTUP_INFO_BEGIN and
the rest of type _NET_STARTUP_INFO, to whoever listens for property changes on the root window.
StartupMessages listens there, through libxcb, and gathers the messages whole.
"""

import ctypes

PROPERTY_CHANGE_MASK = 1 << 22
EVENT_MASK_ATTRIBUTE = 1 << 11
CLIENT_MESSAGE = 33


class _RootsIterator(ctypes.Structure):
    _fields_ = [('data', ctypes.POINTER(ctypes.c_uint32)), ('rem', ctypes.c_int),
                ('index', ctypes.c_int)]


class StartupMessages:
    """The startup-notification messages sent to the first root window of a display."""

    def __init__(self, display):
        xcb = ctypes.CDLL('libxcb.so.1')
        xcb.xcb_connect.restype = ctypes.c_void_p
        xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
        xcb.xcb_get_setup.restype = ctypes.c_void_p
        xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
        xcb.xcb_setup_roots_iterator.restype = _RootsIterator
        xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
        xcb.xcb_change_window_attributes.argtypes = [ctypes.c_void_p, ctypes.c_uint32,
                                                     ctypes.c_uint32,
                                                     ctypes.POINTER(ctypes.c_uint32)]
        xcb.xcb_intern_atom.restype = ctypes.c_uint
        xcb.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16,
                                        ctypes.c_char_p]
        xcb.xcb_intern_atom_reply.restype = ctypes.POINTER(ctypes.c_uint32)
        xcb.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
        xcb.xcb_poll_for_event.restype = ctypes.POINTER(ctypes.c_uint8 * 32)
        xcb.xcb_poll_for_event.argtypes = [ctypes.c_void_p]
        xcb.xcb_flush.argtypes = [ctypes.c_void_p]
        xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
        self._libc = ctypes.CDLL(None)
        self._libc.free.argtypes = [ctypes.c_void_p]
        self._xcb = xcb
        self._connection = xcb.xcb_connect(display.encode(), None)
        if not self._connection or xcb.xcb_connection_has_error(self._connection):
            raise OSError(f'cannot connect to the X display {display}')
        root = xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(self._connection)).data[0]
        mask = (ctypes.c_uint32 * 1)(PROPERTY_CHANGE_MASK)
        xcb.xcb_change_window_attributes(self._connection, root, EVENT_MASK_ATTRIBUTE, mask)
        self._begin = self._atom(b'_NET_STARTUP_INFO_BEGIN')
        self._more = self._atom(b'_NET_STARTUP_INFO')
        xcb.xcb_flush(self._connection)
        self._partial = {}   # sender's window -> the bytes so far
        self.received = []

    def _atom(self, name):
        cookie = self._xcb.xcb_intern_atom(self._connection, 0, len(name), name)
        reply = self._xcb.xcb_intern_atom_reply(self._connection, cookie, None)
        atom = reply[2]   # after the reply's type, sequence and length
        self._libc.free(reply)
        return atom

    def read(self):
        """Every whole message received so far, oldest first, as text."""
        while True:
            event = self._xcb.xcb_poll_for_event(self._connection)
            if not event:
                return list(self.received)
            data = bytes(event.contents)
            self._libc.free(event)
            if data[0] & 0x7f != CLIENT_MESSAGE or data[1] != 8:
                continue
            window = int.from_bytes(data[4:8], 'little')
            kind = int.from_bytes(data[8:12], 'little')
            if kind == self._begin:
                self._partial[window] = b''
            elif kind != self._more or window not in self._partial:
                continue
            text = self._partial[window] + data[12:32]
            if b'\0' in text:
                self.received.append(text.split(b'\0')[0].decode(errors='replace'))
                del self._partial[window]
            else:
                self._partial[window] = text

    def close(self):
        if self._connection:
            self._xcb.xcb_disconnect(self._connection)
            self._connection = None
