"""Fixtures for driving the real Finger Wumble binary on a virtual X display.

Everything here is started by the suite and ended by it, also when a case fails:

- Desktop: Xvfb (a free display chosen by the server itself), a D-Bus session bus with the
  accessibility bus it activates, and the openbox window manager, so windows get frames, are
  activated and re-activated as on a user's desk.
- Program: the binary with a temporary HOME on that desktop, started and ended per case.
- NotificationServer: the desktop's notification service on the session bus, which records
  what it is asked to show.
- Screen: what the user sees, read over AT-SPI (Qt's accessibility bridge).
- Input: real key presses and clicks through the X server (xdotool), and the X selections
  (xclip).

The private network namespace, the finger peers (harness.FingerPeer), waiting and ending
processes are the shared harness's (harness.py); the program listens on the real port 79 and
fingers the real port 79 of the peer.
"""

import contextlib
import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile

from harness import (HarnessError, Sandbox, VirtualDisplay, ended, english_locale,
                     start_session_bus, wait_until)

# A port no finger server uses, for a server a link may name.
OTHER_PORT = 7979
READY_STATUS = 'Finger Wumble is ready for action!'
MAIN_TITLE = 'Finger Wumble 1.0'

TOOLS = {
    'Xvfb': 'xvfb', 'xdotool': 'xdotool', 'xclip': 'xclip', 'xprop': 'x11-utils',
    'xwininfo': 'x11-utils', 'xmessage': 'x11-utils', 'openbox': 'openbox',
    'dbus-daemon': 'dbus-daemon', 'ip': 'iproute2', 'unshare': 'util-linux',
    '/usr/libexec/at-spi-bus-launcher': 'at-spi2-core',
}
# pyatspi reads the screen as a screen reader; gi serves the notification service.
MODULES = {'pyatspi': 'python3-pyatspi', 'gi': 'python3-gi'}


class Desktop:
    """Xvfb, a session bus with its accessibility bus, and openbox."""

    WIDTH, HEIGHT = 1280, 900

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='fw-desktop-')
        self.runtime = os.path.join(self.folder, 'runtime')
        os.mkdir(self.runtime, 0o700)
        self.display = None
        self.environment = None
        self._x = None
        self._processes = []

    def start(self):
        try:
            self._start_x()
            self._start_bus()
            self._start_window_manager()
        except BaseException:
            self.stop()
            raise
        return self

    def _spawn(self, argv, **options):
        process = subprocess.Popen(argv, start_new_session=True, env=self.environment,
                                   stdin=subprocess.DEVNULL, **options)
        self._processes.append(process)
        return process

    def _start_x(self):
        self._x = VirtualDisplay(f'{self.WIDTH}x{self.HEIGHT}')
        self.display = self._x.name
        self.environment = self._base_environment()

    def _base_environment(self):
        environment = {key: value for key, value in english_locale(os.environ).items()
                       if not key.startswith(('QT_', 'DBUS_', 'XDG_', 'AT_SPI'))}
        environment.update(DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime,
                           HOME=self.folder)
        return environment

    def _start_bus(self):
        address = start_session_bus(self._spawn)
        self.environment['DBUS_SESSION_BUS_ADDRESS'] = address
        os.environ.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=address,
                          XDG_RUNTIME_DIR=self.runtime)

    def _start_window_manager(self):
        self._spawn(['openbox', '--sm-disable'], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        wait_until(lambda: 'window id' in self.xprop('-root', '_NET_SUPPORTING_WM_CHECK'),
                   'the window manager openbox did not take the display')

    def xprop(self, *arguments):
        result = subprocess.run(['xprop', *arguments], env=self.environment,
                                capture_output=True, text=True)
        return result.stdout

    def stop(self):
        for process in reversed(self._processes):
            ended(process)
        self._processes.clear()
        if self._x:
            self._x.close()
            self._x = None
        shutil.rmtree(self.folder, ignore_errors=True)


class NotificationServer:
    """The desktop's notification service (org.freedesktop.Notifications) on the desktop's
    session bus, started by a case and ended with it; it records each notification."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.record = os.path.join(tempfile.mkdtemp(prefix='fw-notices-', dir=desktop.folder),
                                   'notifications')
        self.process = None

    def start(self):
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              'notification_server.py')
        self.process = subprocess.Popen([sys.executable, script, self.record],
                                        env=self.desktop.environment, start_new_session=True,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        text=True)
        if self.process.stdout.readline().strip() != 'ready':
            self.stop()
            raise HarnessError('the notification service did not take its name on the bus')
        return self

    def stop(self):
        ended(self.process)
        self.process = None

    def notifications(self):
        """What the service was asked to show, oldest first: dicts of app, summary, body."""
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding='utf-8') as recorded:
            return [json.loads(line) for line in recorded if line.strip()]


class Program(Sandbox):
    """The Finger Wumble binary on the desktop, with a home folder of its own.

    It runs in English unless `language` gives the locale variables of another
    ({'LANG': 'de_DE.UTF-8', 'LANGUAGE': 'de'}), which then replace all the desktop's."""

    def __init__(self, desktop, binary, language=None, environment=None, arguments=()):
        super().__init__(binary, display=desktop.display, environment=desktop.environment,
                         within=desktop.folder)
        # Programs of one desktop share its runtime folder: a second start hands over to the
        # one that runs, as on a user's desk.
        self.env.update(XDG_RUNTIME_DIR=desktop.runtime, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
        if language:
            self.env = {key: value for key, value in self.env.items()
                        if not key.startswith('LC_') and key not in ('LANG', 'LANGUAGE')}
            self.env.update(language)
        self.env.update(environment or {})
        self.home = self.folder
        self.arguments = list(arguments)
        self.process = None
        self.output = None
        self.window = None

    def store_hosts(self, *hosts):
        """Writes a settings file whose host history holds these hosts, newest first."""
        os.makedirs(os.path.dirname(self.settings_file), exist_ok=True)
        with open(self.settings_file, 'w', encoding='utf-8') as stored:
            stored.write('[Setup]\n')
            for slot, host in enumerate(hosts):
                stored.write(f'Host%20List{slot}={host}\n')

    def hand_over(self, *arguments):
        """Starts the binary again, as a browser does for a link: it hands its arguments to
        this running program and ends. Returns the finished second start."""
        return self.run(*arguments, timeout=30, text=True)

    def start(self):
        self.output = open(os.path.join(self.home, 'output.log'), 'w+')
        self.process = super().start(*self.arguments, stdout=self.output,
                                     stderr=subprocess.STDOUT)
        self.window = wait_until(lambda: self._exited() or xwindow(MAIN_TITLE),
                                 'the main window "Finger Wumble 1.0" did not appear')
        return self

    def _exited(self):
        if self.process.poll() is not None:
            self.output.seek(0)
            raise HarnessError(f'the program ended at start with status '
                               f'{self.process.returncode}: {self.output.read()}')
        return None

    def wait_for_exit(self, timeout=10.0):
        wait_until(lambda: self.process.poll() is not None,
                   'the program was still running', timeout)
        return self.process.returncode

    def stop(self):
        """Ends the program through its normal exit (SIGTERM), killing it if it hangs.

        Raises HarnessError when the program reported a sanitizer error while it ran."""
        if not self.process or self.output.closed:
            return   # never started, or ended already
        ended(self.process, timeout=10.0)
        self.output.seek(0)
        output = self.output.read()
        self.output.close()
        for sign in ('ERROR: AddressSanitizer', 'ERROR: LeakSanitizer', 'runtime error:'):
            if sign in output:
                raise HarnessError('the program reported a sanitizer error:\n' + output)


def xdotool(*arguments):
    result = subprocess.run(['xdotool', *map(str, arguments)], capture_output=True, text=True,
                            timeout=30)
    return result.stdout.strip()


def xwindow(title):
    """The id of the visible window with exactly this title, or None."""
    found = xdotool('search', '--onlyvisible', '--name', '^' + _regex(title) + '$')
    return int(found.split()[0]) if found else None


def _regex(text):
    return ''.join('\\' + c if c in '.^$*+?()[]{}|\\' else c for c in text)


def active_window():
    found = xdotool('getactivewindow')
    return int(found) if found.isdigit() else None


def activate(window):
    """Brings the window to the front and gives it the keyboard, as a click on it would."""
    xdotool('windowactivate', '--sync', window)
    wait_until(lambda: active_window() == window, f'window {window} did not become active')


def keys(*names):
    """Presses keys through the X server, one after the other ("Return", "alt+f")."""
    xdotool('key', '--clearmodifiers', '--delay', '30', *names)


def type_text(text):
    xdotool('type', '--clearmodifiers', '--delay', '20', text)


def click(x, y, button=1, repeat=1):
    xdotool('mousemove', '--sync', x, y, 'click', '--repeat', repeat, '--delay', '80', button)


def drag(start, end):
    xdotool('mousemove', '--sync', *start, 'mousedown', 1)
    xdotool('mousemove', '--sync', *end)
    xdotool('mouseup', 1)


def frame_geometry(window):
    """The window's outer rectangle (x, y, width, height), frame and title bar included."""
    info = subprocess.run(['xwininfo', '-id', str(window)], capture_output=True,
                          text=True).stdout
    values = {}
    for line in info.splitlines():
        name, _, value = line.strip().partition(':')
        values[name] = value.strip()
    x, y = int(values['Absolute upper-left X']), int(values['Absolute upper-left Y'])
    width, height = int(values['Width']), int(values['Height'])
    extents = subprocess.run(['xprop', '-id', str(window), '_NET_FRAME_EXTENTS'],
                             capture_output=True, text=True).stdout
    left, right, top, bottom = (int(v) for v in extents.split('=')[1].split(','))
    return x - left, y - top, width + left + right, height + top + bottom


class _XImage(ctypes.Structure):
    """The start of Xlib's XImage, as far as the pixels."""
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.POINTER(ctypes.c_ubyte)),
                ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                ('bits_per_pixel', ctypes.c_int)]


def screen_pixel(x, y):
    """The colour (red, green, blue) the X server shows at a point of the screen, read as a
    screenshot tool reads it (libX11, which xdotool brings)."""
    xlib = ctypes.CDLL('libX11.so.6')
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(_XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        raise HarnessError('no X display to read pixels from')
    try:
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), x, y, 1, 1,
                               all_planes, z_pixmap)
        if not image or image.contents.bits_per_pixel != 32:
            raise HarnessError('the screen is not a 24-bit true-colour one')
        blue, green, red = image.contents.data[0], image.contents.data[1], image.contents.data[2]
        xlib.XDestroyImage(image)
        return red, green, blue
    finally:
        xlib.XCloseDisplay(display)


class Selection:
    """An X selection ("clipboard" or "primary"), read and set as other programs do."""

    def __init__(self, name):
        self.name = name
        self._owner = None

    def text(self):
        """The selection's text, or None when no program holds it."""
        result = subprocess.run(['xclip', '-selection', self.name, '-o'], capture_output=True,
                                timeout=10)
        return result.stdout.decode('utf-8') if result.returncode == 0 else None

    def hold(self, text):
        """Makes a program of ours hold this text, as another application would."""
        self.release()
        self._owner = subprocess.Popen(['xclip', '-selection', self.name, '-quiet', '-i'],
                                       stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
        self._owner.stdin.write(text.encode('utf-8'))
        self._owner.stdin.close()
        wait_until(lambda: self.text() == text, f'xclip did not take the {self.name}')

    def release(self):
        ended(self._owner)
        self._owner = None


class Screen:
    """What the program shows, read over AT-SPI as a screen reader reads it."""

    def __init__(self, program):
        import pyatspi
        from gi.repository import Atspi
        self.pyatspi = pyatspi
        self.program = program
        self._atspi = Atspi
        self.app = wait_until(self._find_app, 'the program did not appear on the '
                              'accessibility bus', timeout=20)

    def _find_app(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            with contextlib.suppress(Exception):
                if app is not None and app.get_process_id() == self.program.process.pid:
                    # States and names are read fresh each time, never from a cache.
                    app.set_cache_mask(self._atspi.Cache.NONE)
                    return app
        return None

    def nodes(self, root=None):
        """Every accessible under root (the program by default), depth first."""
        pending = [root or self.app]
        while pending:
            node = pending.pop()
            try:
                count = node.childCount
            except Exception:
                continue
            yield node
            children = []
            for index in range(count):
                with contextlib.suppress(Exception):
                    child = node.getChildAtIndex(index)
                    if child is not None:
                        children.append(child)
            pending.extend(reversed(children))

    def find(self, role, name=None, root=None):
        for node in self.nodes(root):
            with contextlib.suppress(Exception):
                if node.getRole() == role and (name is None or node.name == name):
                    return node
        return None

    def role(self, name):
        return getattr(self.pyatspi, 'ROLE_' + name.upper())

    def showing(self, node):
        with contextlib.suppress(Exception):
            return node.getState().contains(self.pyatspi.STATE_SHOWING)
        return False

    def window(self, title):
        """The program's window (main window, dialog or message box) with this title."""
        for index in range(self.app.childCount):
            with contextlib.suppress(Exception):
                window = self.app.getChildAtIndex(index)
                if window.name == title and self.showing(window):
                    return window
        return None

    def window_titles(self):
        titles = []
        for index in range(self.app.childCount):
            with contextlib.suppress(Exception):
                window = self.app.getChildAtIndex(index)
                if self.showing(window):
                    titles.append(window.name)
        return titles

    def status(self):
        bar = self.find(self.role('status_bar'))
        label = bar and self.find(self.role('label'), root=bar)
        return label.name if label else None

    def wait_for_status(self, expected, timeout=10.0):
        return wait_until(lambda: self.status() == expected,
                          lambda: f'the status line read "{self.status()}", '
                                  f'not "{expected}"', timeout)

    def labels(self, window):
        return [node.name for node in self.nodes(window)
                if node.getRole() == self.role('label')]

    def text_of(self, node):
        """(text, selected range or None) of an editable text."""
        text = node.queryText()
        whole = text.getText(0, -1)
        selection = text.getSelection(0) if text.getNSelections() > 0 else None
        return whole, (tuple(selection) if selection and selection[0] != selection[1] else None)

    def host_box(self):
        combo = self.find(self.role('combo_box'))
        return self.find(self.role('text'), root=combo)

    def texts(self, window):
        """The text boxes of a window, in the order they stand in it."""
        return [node for node in self.nodes(window) if node.getRole() == self.role('text')]

    def has_focus(self, node):
        with contextlib.suppress(Exception):
            return node.getState().contains(self.pyatspi.STATE_FOCUSED)
        return False

    def focused(self, root=None):
        """The control that takes the keys (the innermost one that has the focus)."""
        found = None
        for node in self.nodes(root):
            if self.has_focus(node):
                found = node
        return found

    def centre(self, node):
        """The middle of a control on the screen, for a click."""
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

    def extents(self, node):
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def button(self, caption):
        return self.find(self.role('push_button'), caption)

    def menu(self, title):
        return self.find(self.role('menu_item'), title, root=self.find(self.role('menu_bar')))

    def pane_text(self):
        """The pane's whole text as a screen reader reads it (the one read-only text of the
        main window), or None while it cannot be read."""
        node = self.pane_reading()
        with contextlib.suppress(Exception):
            return node.queryText().getText(0, -1) if node else None
        return None

    def pane_attributes(self, offset):
        """The text attributes a screen reader hears at an offset of the pane, and the stretch
        they hold for: (attributes, start, end)."""
        attributes, start, end = self._atspi.Text.get_text_attributes(self.pane_reading(), offset)
        return dict(attributes), start, end

    def pane_reading(self):
        """The pane as a screen reader reads it: the one read-only text of the main window."""
        for node in self.nodes(self.window(MAIN_TITLE)):
            with contextlib.suppress(Exception):
                if (node.getRole() == self.role('text')
                        and node.getState().contains(self.pyatspi.STATE_READ_ONLY)):
                    return node
        return None

    def menu_titles(self):
        """The titles of the main window's menus, as the menu bar shows them."""
        bar = self.find(self.role('menu_bar'), root=self.window(MAIN_TITLE))
        return [bar.getChildAtIndex(index).name for index in range(bar.childCount)]

    def menu_open(self, title):
        """True while the top menu with this title shows its items."""
        item = self.menu(title)
        popup = item and self.find(self.role('popup_menu'), root=item)
        return bool(popup) and self.showing(popup)

    def character_centre(self, offset):
        """The middle of a character of the pane on the screen, for a click."""
        text = self.pane_reading().queryText()
        box = text.getCharacterExtents(offset, self.pyatspi.DESKTOP_COORDS)
        return box[0] + box[2] // 2, box[1] + box[3] // 2

    def pane(self):
        """The text area of the output pane, beside its two scroll bars."""
        frame = self.window(MAIN_TITLE)
        scroll_bar = self.role('scroll_bar')
        pane = None
        for node in self.nodes(frame):
            with contextlib.suppress(Exception):
                bars = [n for n in self.nodes(node) if n.getRole() == scroll_bar]
                if len(bars) == 2:
                    pane = node    # the innermost control that holds both
        return pane.getChildAtIndex(0) if pane else None
