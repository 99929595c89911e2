"""Fixtures for driving the real Finger Wumble binary on a virtual X display.

Everything here is started by the suite and ended by it, also when a case fails:

- Desktop: Xvfb (a free display chosen by the server itself), a D-Bus session bus with the
  accessibility bus it activates, and the openbox window manager, so windows get frames, are
  activated and re-activated as on a user's desk.
- FingerPeer: a finger server on port 79 of two addresses (PEER_HOST, PEER_OTHER_HOST) in a
  network namespace of its own, linked to ours by a veth pair, so that the program's own
  server can hold port 79 here at the same time. It records every query and answers it.
  FingerPeer.on_loopback(OTHER_PORT) is one on another port of 127.0.0.1, beside the program.
- Program: the binary with a temporary HOME, started and ended per case.
- NotificationServer: the desktop's notification service on the session bus, which records
  what it is asked to show.
- Screen: what the user sees, read over AT-SPI (Qt's accessibility bridge).
- Input: real key presses and clicks through the X server (xdotool), and the X selections
  (xclip).

The suite runs in a private network namespace (see run_in_private_network); the program
then listens on the real port 79 and fingers the real port 79 of the peer.
"""

import contextlib
import ctypes
import importlib.util
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from instance_harness import english_locale, finger  # noqa: F401  (the suite calls desktop.finger)

PEER_HOST = '10.79.0.2'
PEER_OTHER_HOST = '10.79.0.21'
OUR_ADDRESS = '10.79.0.1'
# The peer's host listens on IPv4 only: a caller of this address of it is refused.
PEER_REFUSING_HOST = 'fd00:79::2'
OUR_IPV6_ADDRESS = 'fd00:79::1'
FINGER_PORT = 79
# A port no finger server uses, for a server a link may name.
OTHER_PORT = 7979
READY_STATUS = 'Finger Wumble is ready for action!'
MAIN_TITLE = 'Finger Wumble 1.0'

# The exit status CTest takes as "skipped".
SKIP = 77
NAMESPACE_MARK = 'FW_DESKTOP_PRIVATE_NETWORK'
TOOLS = {
    'Xvfb': 'xvfb', 'xdotool': 'xdotool', 'xclip': 'xclip', 'xprop': 'x11-utils',
    'xwininfo': 'x11-utils', 'xmessage': 'x11-utils', 'openbox': 'openbox',
    'dbus-daemon': 'dbus-daemon', 'ip': 'iproute2', 'unshare': 'util-linux',
    '/usr/libexec/at-spi-bus-launcher': 'at-spi2-core',
}


class DesktopError(AssertionError):
    """A step of the desktop did not happen; the message says what the user would see."""


def wait_until(condition, what, timeout=10.0, interval=0.02):
    """Polls condition() until it returns a true value, which is returned.

    Raises DesktopError naming `what` (said as what should have happened) on timeout; when
    `what` is callable it is called then, so the message can tell what was seen instead.
    """
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            message = what() if callable(what) else what
            raise DesktopError(f'after {timeout:.0f} s: {message}')
        time.sleep(interval)


def run_in_private_network(argv):
    """Re-runs this program inside a new network namespace; exits with SKIP where it cannot."""
    if os.environ.get(NAMESPACE_MARK):
        subprocess.run(['ip', 'link', 'set', 'lo', 'up'], check=True)
        return
    missing = {package for tool, package in TOOLS.items() if not shutil.which(tool)}
    if importlib.util.find_spec('pyatspi') is None:   # reads the screen as a screen reader
        missing.add('python3-pyatspi')
    if importlib.util.find_spec('gi') is None:   # the notification service on the session bus
        missing.add('python3-gi')
    missing = sorted(missing)
    if missing:
        print('The desktop suite needs these Debian packages: ' + ' '.join(missing)
              + ' (scripts/install-deps.sh installs them).', file=sys.stderr)
        sys.exit(1)
    probe = subprocess.run(['unshare', '--net', 'true'], capture_output=True, text=True)
    if probe.returncode != 0:
        print('SKIPPED: the desktop suite drives the program on its real port 79 inside a '
              'private network namespace, and this user may not make one ("unshare --net": '
              + probe.stderr.strip() + '). Run it as root.', file=sys.stderr)
        sys.exit(SKIP)
    environment = dict(os.environ, **{NAMESPACE_MARK: '1'})
    os.execvpe('unshare', ['unshare', '--net', '--', sys.executable] + argv, environment)


def _ended(process, timeout=5.0):
    """Ends a process this suite started (in a session of its own), and whatever it started:
    everything in its process group, also when the process itself has already ended."""
    if process is None:
        return
    for pipe in (process.stdin, process.stdout):
        if pipe:
            pipe.close()
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGTERM)
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)
        process.wait()


class Desktop:
    """Xvfb, a session bus with its accessibility bus, and openbox."""

    WIDTH, HEIGHT = 1280, 900

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='fw-desktop-')
        self.runtime = os.path.join(self.folder, 'runtime')
        os.mkdir(self.runtime, 0o700)
        self.display = None
        self.environment = None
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
        read_end, write_end = os.pipe()
        self.environment = dict(os.environ)
        self._spawn(['Xvfb', '-displayfd', str(write_end), '-screen', '0',
                     f'{self.WIDTH}x{self.HEIGHT}x24', '-nolisten', 'tcp', '-noreset'],
                    pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise DesktopError('Xvfb did not start')
        self.display = ':' + number
        self.environment = self._base_environment()

    def _base_environment(self):
        environment = {key: value for key, value in english_locale(os.environ).items()
                       if not key.startswith(('QT_', 'DBUS_', 'XDG_', 'AT_SPI'))}
        environment.update(DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime,
                           HOME=self.folder)
        return environment

    def _start_bus(self):
        bus = self._spawn(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise DesktopError('the session bus did not start')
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
            _ended(process)
        self._processes.clear()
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
            raise DesktopError('the notification service did not take its name on the bus')
        return self

    def stop(self):
        _ended(self.process)
        self.process = None

    def notifications(self):
        """What the service was asked to show, oldest first: dicts of app, summary, body."""
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding='utf-8') as recorded:
            return [json.loads(line) for line in recorded if line.strip()]


class Query:
    """One caller of the finger peer, as the peer saw it."""

    def __init__(self, address, port=FINGER_PORT):
        self.address = address     # the peer address the caller connected to
        self.port = port           # and its port
        self.received = b''


class FingerPeer:
    """A finger server on port 79 of PEER_HOST and PEER_OTHER_HOST, in its own network
    namespace linked to ours. Each query gets `answer`; after hold(), answers wait until
    release()."""

    def __init__(self, listen=None):
        self.answer = b'Login: bob\r\nPlan:\r\nnone\r\n'
        self.queries = []
        self._lock = threading.Lock()
        self._released = threading.Event()
        self._released.set()
        self._listen = listen or _listen_in_linked_namespace
        self._linked = listen is None
        self._listener = None
        self._closing = False
        self._thread = None

    @classmethod
    def on_loopback(cls, port):
        """A peer on port `port` of 127.0.0.1 in our own namespace, beside the program."""
        return cls(lambda: socket.create_server(('127.0.0.1', port), backlog=16))

    def start(self):
        try:
            self._listener = self._listen()
        except OSError as problem:
            raise DesktopError('the finger peer\'s network could not be set up: '
                               + str(problem)) from problem
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._closing = True
        self._released.set()
        if self._listener:
            with contextlib.suppress(OSError):
                self._listener.shutdown(socket.SHUT_RDWR)
            self._listener.close()
        if self._thread:
            self._thread.join(5)
        if self._linked:
            with contextlib.suppress(OSError):
                _ip('link', 'delete', 'fwpeer0')

    def reset(self, answer=None):
        with self._lock:
            self.queries = []
        self.answer = answer if answer is not None else b'Login: bob\r\nPlan:\r\nnone\r\n'
        self._released.set()

    def hold(self):
        """Answers wait from now until release()."""
        self._released.clear()

    def release(self):
        self._released.set()

    def wait_for_queries(self, count, timeout=10.0):
        """Waits until `count` queries have arrived whole, and returns them all."""
        def arrived():
            with self._lock:
                whole = [q for q in self.queries if q.received.endswith(b'\n')]
                return list(self.queries) if len(whole) >= count else None

        def seen():
            with self._lock:
                queries = [(q.address, q.received) for q in self.queries]
            where = f'{self._listener.getsockname()[0]}:{self._listener.getsockname()[1]}'
            return f'the finger server at {where} expected {count} whole queries, ' \
                   f'got {queries or "no caller at all"}'
        return wait_until(arrived, seen, timeout)

    def _serve(self):
        while not self._closing:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._answer, args=(connection,), daemon=True).start()

    def _answer(self, connection):
        with connection:
            query = Query(*connection.getsockname()[:2])
            with self._lock:
                self.queries.append(query)
            connection.settimeout(10)
            with contextlib.suppress(OSError):
                while not query.received.endswith(b'\n'):
                    data = connection.recv(1024)
                    if not data:
                        break
                    query.received += data
                self._released.wait()
                connection.sendall(self.answer)
                connection.shutdown(socket.SHUT_WR)
                while connection.recv(1024):
                    pass


def _listen_in_linked_namespace():
    """A socket listening on port 79 in a new network namespace, which a veth pair links to
    ours: fwpeer0 (OUR_ADDRESS) here, fwpeer1 (PEER_HOST, PEER_OTHER_HOST) there."""
    libc = ctypes.CDLL(None, use_errno=True)
    clone_newnet = 0x40000000

    def enter(descriptor):
        if libc.setns(descriptor, clone_newnet) != 0:
            raise OSError(ctypes.get_errno(), 'setns: ' + os.strerror(ctypes.get_errno()))

    ours = os.open('/proc/thread-self/ns/net', os.O_RDONLY)
    theirs = listener = None
    try:
        if libc.unshare(clone_newnet) != 0:
            raise OSError(ctypes.get_errno(), 'unshare: ' + os.strerror(ctypes.get_errno()))
        try:
            theirs = os.open('/proc/thread-self/ns/net', os.O_RDONLY)
            _ip('link', 'set', 'lo', 'up')
            listener = socket.create_server(('0.0.0.0', FINGER_PORT), backlog=16)
        finally:
            enter(ours)
        _ip('link', 'add', 'fwpeer0', 'type', 'veth', 'peer', 'name', 'fwpeer1',
            'netns', f'/proc/{os.getpid()}/fd/{theirs}')
        _ip('address', 'add', OUR_ADDRESS + '/24', 'dev', 'fwpeer0')
        _ip('address', 'add', OUR_IPV6_ADDRESS + '/64', 'dev', 'fwpeer0', 'nodad')
        _ip('link', 'set', 'fwpeer0', 'up')
        enter(theirs)
        try:
            for address in (PEER_HOST, PEER_OTHER_HOST):
                _ip('address', 'add', address + '/24', 'dev', 'fwpeer1')
            _ip('address', 'add', PEER_REFUSING_HOST + '/64', 'dev', 'fwpeer1', 'nodad')
            _ip('link', 'set', 'fwpeer1', 'up')
        finally:
            enter(ours)
        return listener
    except BaseException:
        if listener:
            listener.close()
        raise
    finally:
        os.close(ours)
        if theirs is not None:
            os.close(theirs)


def _ip(*arguments):
    result = subprocess.run(['ip', *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        raise OSError(result.returncode, 'ip ' + ' '.join(arguments) + ': '
                      + result.stderr.strip())


class Program:
    """The Finger Wumble binary, with a home folder of its own.

    It runs in English unless `language` gives the locale variables of another
    ({'LANG': 'de_DE.UTF-8', 'LANGUAGE': 'de'}), which then replace all the desktop's."""

    def __init__(self, desktop, binary, language=None, environment=None, arguments=()):
        self.desktop = desktop
        self.binary = binary
        self.language = language
        self.extra_environment = environment or {}
        self.arguments = list(arguments)
        self.home = tempfile.mkdtemp(prefix='fw-home-', dir=desktop.folder)
        self.process = None
        self.output = None
        self.window = None

    @property
    def settings_file(self):
        return os.path.join(self.home, '.config', 'Finger Wumble', 'Finger Wumble.conf')

    def store_hosts(self, *hosts):
        """Writes a settings file whose host history holds these hosts, newest first."""
        os.makedirs(os.path.dirname(self.settings_file), exist_ok=True)
        with open(self.settings_file, 'w', encoding='utf-8') as stored:
            stored.write('[Setup]\n')
            for slot, host in enumerate(hosts):
                stored.write(f'Host%20List{slot}={host}\n')

    def stored(self, section, key):
        """A value of the settings file as the program wrote it, or None."""
        if not os.path.exists(self.settings_file):
            return None
        current = None
        with open(self.settings_file, encoding='utf-8') as stored:
            for line in stored:
                line = line.rstrip('\n')
                if line.startswith('[') and line.endswith(']'):
                    current = line[1:-1]
                elif current == section and '=' in line:
                    name, value = line.split('=', 1)
                    if name.replace('%20', ' ') == key:
                        return value
        return None

    def environment(self):
        environment = dict(self.desktop.environment, HOME=self.home,
                           XDG_CONFIG_HOME=os.path.join(self.home, '.config'),
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
        if self.language:
            environment = {key: value for key, value in environment.items()
                           if not key.startswith('LC_') and key not in ('LANG', 'LANGUAGE')}
            environment.update(self.language)
        environment.update(self.extra_environment)
        if 'ASAN_OPTIONS' in environment:
            # The X keyboard library reads its key names with strndup() past the end of a
            # string it knows the length of, which the strict string checks take for an error.
            options = environment['ASAN_OPTIONS'].split(':')
            environment['ASAN_OPTIONS'] = ':'.join(
                o for o in options if not o.startswith('strict_string_checks'))
        return environment

    def hand_over(self, *arguments):
        """Starts the binary again, as a browser does for a link: it hands its arguments to
        this running program and ends. Returns the finished second start."""
        return subprocess.run([self.binary, *arguments], env=self.environment(), cwd=self.home,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=30)

    def start(self):
        environment = self.environment()
        self.output = open(os.path.join(self.home, 'output.log'), 'w+')
        self.process = subprocess.Popen([self.binary, *self.arguments], env=environment,
                                        cwd=self.home, start_new_session=True,
                                        stdin=subprocess.DEVNULL, stdout=self.output,
                                        stderr=subprocess.STDOUT)
        self.window = wait_until(lambda: self._exited() or xwindow(MAIN_TITLE),
                                 'the main window "Finger Wumble 1.0" did not appear')
        return self

    def _exited(self):
        if self.process.poll() is not None:
            self.output.seek(0)
            raise DesktopError(f'the program ended at start with status '
                               f'{self.process.returncode}: {self.output.read()}')
        return None

    def wait_for_exit(self, timeout=10.0):
        wait_until(lambda: self.process.poll() is not None,
                   'the program was still running', timeout)
        return self.process.returncode

    def stop(self):
        """Ends the program through its normal exit (SIGTERM), killing it if it hangs.

        Raises DesktopError when the program reported a sanitizer error while it ran."""
        if not self.process or self.output.closed:
            return   # never started, or ended already
        _ended(self.process, timeout=10.0)
        self.output.seek(0)
        output = self.output.read()
        self.output.close()
        for sign in ('ERROR: AddressSanitizer', 'ERROR: LeakSanitizer', 'runtime error:'):
            if sign in output:
                raise DesktopError('the program reported a sanitizer error:\n' + output)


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
        _ended(self._owner)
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
