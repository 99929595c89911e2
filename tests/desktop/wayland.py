"""Fixtures for driving the real Finger Wumble binary as a native Wayland client.

Everything here is started by the suite and ended by it, also when a case fails:

- Compositor: sway, headless (no screen, no input devices, the pixman renderer, no Xwayland),
  with a session bus and the accessibility bus it activates. sway refuses to run as root, so it
  runs as the unprivileged account `nobody` with a runtime folder of that account's own; the
  program and the tools, as root, reach its socket by its absolute path. What sway shows is read
  through swaymsg: the tree of windows with their rectangles, and the output.
- Keyboard: wtype, through the virtual-keyboard protocol. One wtype holds a keyboard for the
  whole run, and every call waits 100 ms before its keys: without both, the first key of a call
  is now and then lost.
- Clipboard: wl-paste, for the clipboard and the primary selection.
- WaylandProgram: the binary on that compositor with a home folder of its own, started and ended
  per case; its standard error is kept apart, to be read.

Headless sway with Debian 12's tools has no pointer: clicks stay with the X11 suite. The screen
is read over AT-SPI (desktop.Screen) as there; the private network, the finger peers and
waiting are the shared harness's (harness.py).
"""

import json
import os
import pwd
import shutil
import subprocess
import tempfile

from harness import (HarnessError, Sandbox, ended, english_locale, start_session_bus,
                     wait_until)

TOOLS = {
    'sway': 'sway', 'swaymsg': 'sway', 'wtype': 'wtype', 'wl-paste': 'wl-clipboard',
    'setpriv': 'util-linux', 'dbus-daemon': 'dbus-daemon', 'ip': 'iproute2',
    'unshare': 'util-linux', '/usr/libexec/at-spi-bus-launcher': 'at-spi2-core',
}
MODULES = {'pyatspi': 'python3-pyatspi'}

OUTPUT = 'HEADLESS-1'
APP_ID = 'finger-wumble'
# The account sway runs as: it will not run as root.
ACCOUNT = 'nobody'

CONFIG = f"""xwayland disable
output {OUTPUT} resolution 1280x800
for_window [app_id=".*"] floating enable
"""


class Compositor:
    """Headless sway as an unprivileged account, a session bus, and one held keyboard."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix='fw-wayland-')
        os.chmod(self.folder, 0o711)   # the account reaches its own files in here, no more
        account = pwd.getpwnam(ACCOUNT)
        self.runtime = os.path.join(self.folder, 'runtime')
        os.mkdir(self.runtime, 0o700)
        os.chown(self.runtime, account.pw_uid, account.pw_gid)
        self.config = os.path.join(self.folder, 'sway.config')
        with open(self.config, 'w', encoding='ascii') as config:
            config.write(CONFIG)
        os.chmod(self.config, 0o644)
        self.log = open(os.path.join(self.folder, 'sway.log'), 'w+')
        self.environment = None     # what the program and the tools are started with
        self._sway = None
        self._processes = []

    def start(self):
        try:
            self._start_sway()
            self._start_bus()
            self._hold_keyboard()
        except BaseException:
            self.stop()
            raise
        return self

    def _start_sway(self):
        environment = {
            'PATH': '/usr/bin:/bin', 'HOME': self.folder, 'XDG_RUNTIME_DIR': self.runtime,
            'WLR_BACKENDS': 'headless', 'WLR_LIBINPUT_NO_DEVICES': '1',
            'WLR_RENDERER': 'pixman', 'LANG': 'C.UTF-8',
        }
        self._sway = subprocess.Popen(
            ['setpriv', f'--reuid={ACCOUNT}', '--regid=nogroup', '--clear-groups',
             'sway', '--config', self.config],
            env=environment, start_new_session=True, stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=subprocess.STDOUT)
        display = wait_until(self._socket, self._why_no_socket, timeout=20)
        environment = {key: value for key, value in english_locale(os.environ).items()
                       if not key.startswith(('QT_', 'DBUS_', 'XDG_', 'AT_SPI', 'WAYLAND_',
                                              'SWAYSOCK', 'DESKTOP_STARTUP_ID'))
                       and key != 'DISPLAY'}
        environment.update(WAYLAND_DISPLAY=display, HOME=self.folder,
                           XDG_RUNTIME_DIR=os.path.join(self.folder, 'tools-runtime'))
        os.makedirs(environment['XDG_RUNTIME_DIR'], 0o700, exist_ok=True)
        self.environment = environment
        wait_until(lambda: self._ipc_socket() and self.swaymsg('-t', 'get_version'),
                   'sway did not answer on its IPC socket')
        self.environment['SWAYSOCK'] = self._ipc_socket()

    def _socket(self):
        if self._sway.poll() is not None:
            raise HarnessError(self._why_no_socket())
        for name in sorted(os.listdir(self.runtime)):
            if name.startswith('wayland-') and not name.endswith('.lock'):
                return os.path.join(self.runtime, name)
        return None

    def _why_no_socket(self):
        self.log.seek(0)
        state = 'ended' if self._sway.poll() is not None else 'still running'
        return f'sway ({state}) made no Wayland socket: {self.log.read()[-2000:]}'

    def _ipc_socket(self):
        for name in os.listdir(self.runtime):
            if name.startswith('sway-ipc.') and name.endswith('.sock'):
                return os.path.join(self.runtime, name)
        return None

    def _start_bus(self):
        address = start_session_bus(self._spawn)
        self.environment['DBUS_SESSION_BUS_ADDRESS'] = address
        # The suite reads the screen over the same bus.
        os.environ['DBUS_SESSION_BUS_ADDRESS'] = address
        os.environ.pop('DISPLAY', None)

    def _hold_keyboard(self):
        # Longer sleeps wrap round inside wtype.
        self._spawn(['wtype', '-s', '3600000'], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)

    def _spawn(self, argv, **options):
        process = subprocess.Popen(argv, env=self.environment, start_new_session=True,
                                   stdin=subprocess.DEVNULL, **options)
        self._processes.append(process)
        return process

    def swaymsg(self, *arguments):
        """sway's answer to a message, parsed, or None when it refused it."""
        environment = dict(self.environment)
        if self._ipc_socket():
            environment['SWAYSOCK'] = self._ipc_socket()
        result = subprocess.run(['swaymsg', '--raw', *arguments], env=environment,
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            return None
        return json.loads(result.stdout) if result.stdout.strip() else {}

    def command(self, text):
        """Runs a sway command; raises HarnessError when sway refuses it."""
        answer = self.swaymsg(text)
        if not answer or not all(reply.get('success') for reply in answer):
            raise HarnessError(f'sway refused "{text}": {answer}')

    def output(self):
        """The output as sway reports it: its rectangle in logical pixels, its scale."""
        for output in self.swaymsg('-t', 'get_outputs') or []:
            if output['name'] == OUTPUT:
                return output
        raise HarnessError(f'sway has no output {OUTPUT}')

    def windows(self, pid=None):
        """The windows sway shows (those of a process, if given), with their rectangles."""
        found = []
        pending = [self.swaymsg('-t', 'get_tree') or {}]
        while pending:
            node = pending.pop()
            if node.get('app_id') is not None and (pid is None or node.get('pid') == pid):
                found.append(node)
            pending.extend(node.get('nodes', []) + node.get('floating_nodes', []))
        return found

    def focused_window(self):
        for window in self.windows():
            if window.get('focused'):
                return window
        return None

    def leak_options(self, options):
        """LSAN_OPTIONS with the suppressions of wayland-lsan.supp added to those it names."""
        parts = [part for part in options.split(':') if part]
        named = [part.split('=', 1)[1] for part in parts if part.startswith('suppressions=')]
        combined = os.path.join(self.folder, 'lsan.supp')
        if not os.path.exists(combined):
            here = os.path.dirname(os.path.abspath(__file__))
            with open(combined, 'w', encoding='utf-8') as written:
                for path in named + [os.path.join(here, 'wayland-lsan.supp')]:
                    with open(path, encoding='utf-8') as suppressions:
                        written.write(suppressions.read() + '\n')
            os.chmod(combined, 0o644)
        return ':'.join([part for part in parts if not part.startswith('suppressions=')]
                        + ['suppressions=' + combined])

    def stop(self):
        for process in reversed(self._processes):
            ended(process)
        self._processes.clear()
        ended(self._sway)
        self._sway = None
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def keys(compositor, *names):
    """Presses keys, one after the other ("Return", "alt+f", "ctrl+plus"), as a user would."""
    command = ['wtype', '-s', '100']
    for name in names:
        *modifiers, key = name.split('+')
        for modifier in modifiers:
            command += ['-M', modifier]
        command += ['-k', key, '-s', '30']
        for modifier in reversed(modifiers):
            command += ['-m', modifier]
    _wtype(compositor, command)


def type_text(compositor, text):
    _wtype(compositor, ['wtype', '-s', '100', '-d', '20', '--', text])


def _wtype(compositor, command):
    result = subprocess.run(command, env=compositor.environment, capture_output=True, text=True,
                            timeout=30)
    if result.returncode != 0:
        raise HarnessError(f'{" ".join(command)} failed: {result.stderr.strip()}')


def paste(compositor, primary=False):
    """The text of the clipboard (or of the primary selection), or None when nobody holds it."""
    command = ['wl-paste', '--no-newline'] + (['--primary'] if primary else [])
    result = subprocess.run(command, env=compositor.environment, capture_output=True,
                            timeout=10)
    return result.stdout.decode('utf-8') if result.returncode == 0 else None


class WaylandProgram(Sandbox):
    """The Finger Wumble binary on the compositor, with a home folder of its own.

    `environment` adds to or replaces variables of the program's own; its standard error goes
    to a file of its own (`errors()`), its standard output to another."""

    def __init__(self, compositor, binary, environment=None, arguments=()):
        super().__init__(binary, environment=compositor.environment,
                         within=compositor.folder)
        self.env.update(QT_QPA_PLATFORM='wayland', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
        self.env.update(environment or {})
        self.compositor = compositor
        self.home = self.folder
        self.arguments = list(arguments)
        self.process = None
        self._error_file = None
        self._output_file = None

    def environment(self):
        environment = super().environment()
        if 'ASAN_OPTIONS' in environment:
            # Qt's Wayland plugin leaves objects to the end of the process, which
            # wayland-lsan.supp names; their stacks are whole only when unwound the slow way.
            environment['ASAN_OPTIONS'] += ':fast_unwind_on_malloc=0'
            environment['LSAN_OPTIONS'] = self.compositor.leak_options(
                environment.get('LSAN_OPTIONS', ''))
        return environment

    def start(self):
        self._error_file = open(os.path.join(self.home, 'errors.log'), 'w+')
        self._output_file = open(os.path.join(self.home, 'output.log'), 'w+')
        self.process = super().start(*self.arguments, stdout=self._output_file,
                                     stderr=self._error_file)
        wait_until(lambda: self._exited() or self.window(), 'the main window did not appear')
        return self

    def _exited(self):
        if self.process.poll() is not None:
            raise HarnessError(f'the program ended at start with status '
                               f'{self.process.returncode}: {self.errors()}')
        return None

    def window(self):
        """The main window as sway shows it, or None."""
        for window in self.compositor.windows(self.process.pid):
            if window.get('name') == 'Finger Wumble 1.0':
                return window
        return None

    def errors(self):
        """What the program has written on its standard error so far."""
        if not self._error_file or self._error_file.closed:
            return ''
        self._error_file.flush()
        with open(self._error_file.name, encoding='utf-8', errors='replace') as written:
            return written.read()

    def hand_over(self, *arguments, environment=None):
        """Starts the binary again, as a launcher does for a link, with these variables of its
        own (a launcher's tokens): it hands its arguments to this running program and ends."""
        second = dict(self.environment())
        for name in ('XDG_ACTIVATION_TOKEN', 'DESKTOP_STARTUP_ID', 'WAYLAND_DEBUG'):
            second.pop(name, None)
        second.update(environment or {})
        return subprocess.run([self.binary, *arguments], env=second, cwd=self.folder,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                              text=True)

    def store(self, text):
        """Writes the settings file the program reads at start."""
        os.makedirs(os.path.dirname(self.settings_file), exist_ok=True)
        with open(self.settings_file, 'w', encoding='utf-8') as stored:
            stored.write(text)

    def stop(self):
        """Ends the program through its normal exit (SIGTERM), killing it if it hangs.

        Raises HarnessError when it reported a sanitizer error while it ran."""
        if not self.process or self._error_file.closed:
            return
        ended(self.process, timeout=10.0)
        errors = self.errors()
        self._error_file.close()
        self._output_file.close()
        for sign in ('ERROR: AddressSanitizer', 'ERROR: LeakSanitizer', 'runtime error:'):
            if sign in errors:
                raise HarnessError('the program reported a sanitizer error:\n' + errors)
