#!/usr/bin/python3
"""The Debian package, installed as a user would install it, on a system thrown away after.

Builds the package from a build folder configured for /usr, checks it with lintian, then, in a
mount namespace whose /usr, /etc and /var are overlays on a tmpfs (so nothing reaches the
machine) and a network namespace of its own (where port 79 is privileged, as everywhere),
installs it with apt-get, lets a normal user created for the test run the program on a virtual
display and be fingered on port 79 through the port helper, and purges it again.

Usage: test_package.py BUILD-FOLDER     (as root; exit status 77 means skipped)
"""

import glob
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import VirtualDisplay, require, skip, wait_until  # noqa: E402

INSIDE_MARK = 'FW_PACKAGE_TEST_INSIDE'
HELPER = '/usr/libexec/finger-wumble/finger-wumble-port79'
PROGRAM = '/usr/bin/finger-wumble'
USER = 'fwpackagetest'
REAL_NAME = 'Package Tester'
TOOLS = {'cpack': 'cmake', 'lintian': 'lintian', 'dpkg-shlibdeps': 'dpkg-dev',
         'getcap': 'libcap2-bin', 'finger': 'finger', 'Xvfb': 'xvfb', 'xdotool': 'xdotool',
         'xclip': 'xclip', 'unshare': 'util-linux', 'ip': 'iproute2', 'runuser': 'util-linux'}

BUILD = None
DEB = None


def run(*argv, **options):
    options.setdefault('check', True)
    options.setdefault('capture_output', True)
    options.setdefault('text', True)
    return subprocess.run(argv, **options)


def build_package(build, into):
    """The package cpack builds from this build, as the package command does; its path."""
    run('cpack', '--config', os.path.join(build, 'CPackConfig.cmake'), '-B', into)
    found = glob.glob(os.path.join(into, '*.deb'))
    if len(found) != 1:
        raise AssertionError(f'cpack wrote {found}, not one package')
    return found[0]


class Package(unittest.TestCase):
    """What can be seen of the package file itself."""

    def test_file_name_and_fields(self):
        architecture = run('dpkg', '--print-architecture').stdout.strip()
        self.assertEqual(os.path.basename(DEB), f'finger-wumble_1.0-1_{architecture}.deb')
        fields = run('dpkg-deb', '-f', DEB, 'Depends', 'Recommends').stdout
        print(f'\n{fields.strip()}\nsize: {os.path.getsize(DEB)} bytes', file=sys.stderr)
        for runtime in ('qt6-qpa-plugins', 'libqt6svg6', 'qt6-translations-l10n',
                        'libcap2-bin', 'libqt6widgets6', 'libc6'):
            self.assertIn(runtime, fields)
        self.assertIn('Recommends: qt6-wayland', fields)

    def test_lintian_finds_no_error(self):
        result = run('lintian', '--no-tag-display-limit', DEB, check=False)
        report = [line for line in (result.stdout + result.stderr).splitlines()
                  if line[:2] in ('E:', 'W:', 'I:', 'N:')]
        print('\nlintian:\n' + ('\n'.join(report) or '(nothing)'), file=sys.stderr)
        errors = [line for line in report if line.startswith('E:')]
        self.assertEqual(errors, [], 'lintian reports errors')


class ThrownAwaySystem:
    """Overlays over /usr, /etc and /var, on a tmpfs of this mount namespace alone."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix='fw-package-')
        run('mount', '--make-rprivate', '/')
        run('mount', '-t', 'tmpfs', 'tmpfs', self.root)
        for folder in ('usr', 'etc', 'var'):
            upper = os.path.join(self.root, 'upper', folder)
            work = os.path.join(self.root, 'work', folder)
            os.makedirs(upper)
            os.makedirs(work)
            run('mount', '-t', 'overlay', 'overlay', '-o',
                f'lowerdir=/{folder},upperdir={upper},workdir={work}', f'/{folder}')
        os.chmod(self.root, 0o755)


class Session:
    """The program run by the test's normal user on a virtual display of that user's own."""

    def __init__(self, home, user):
        self.home = home
        self.user = user
        self.processes = []
        self.screen = VirtualDisplay('1024x768', prefix=['runuser', '-u', user, '--'])
        self.display = self.screen.name

    def environment(self, language=None, runtime=None):
        env = {'HOME': self.home, 'USER': self.user, 'LOGNAME': self.user,
               'PATH': '/usr/bin:/bin', 'DISPLAY': self.display, 'LANG': 'C.UTF-8',
               'QT_QPA_PLATFORM': 'xcb'}
        if runtime:
            env['XDG_RUNTIME_DIR'] = runtime
        if language:
            env.update(LANGUAGE=language, LANG=f'{language}_DE.UTF-8')
        return env

    def as_user(self, argv, env, **options):
        return ['runuser', '-u', self.user, '--', 'env', '-i',
                *[f'{key}={value}' for key, value in env.items()], *argv]

    def runtime_folder(self):
        folder = tempfile.mkdtemp(prefix='runtime-', dir=self.home)
        account = pwd.getpwnam(self.user)
        os.chown(folder, account.pw_uid, account.pw_gid)
        os.chmod(folder, 0o700)
        return folder

    def start(self, language=None):
        env = self.environment(language, self.runtime_folder())
        program = subprocess.Popen(self.as_user([PROGRAM], env), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(program)
        self.window = wait_until(lambda: self.xdotool('search', '--onlyvisible', '--name',
                                                      '^Finger Wumble'),
                                 'the installed program showed no window', timeout=20)
        return program

    def xdotool(self, *arguments):
        result = run(*self.as_user(['xdotool', *map(str, arguments)], self.environment()),
                     check=False)
        return result.stdout.strip().split('\n')[0] if result.returncode == 0 else ''

    def pane_text(self):
        """The pane as Select All puts it in the primary selection, after a click into it."""
        geometry = run(*self.as_user(['xdotool', 'getwindowgeometry', '--shell', self.window],
                                     self.environment())).stdout
        size = dict(line.split('=') for line in geometry.split())
        self.xdotool('windowfocus', '--sync', self.window)
        self.xdotool('mousemove', '--window', self.window, int(size['WIDTH']) // 2,
                     int(size['HEIGHT']) * 2 // 3, 'click', 1)
        self.xdotool('key', '--clearmodifiers', 'ctrl+a')
        result = run(*self.as_user(['xclip', '-o', '-selection', 'primary'], self.environment()),
                     check=False)
        return result.stdout.replace('\r\n', '\n') if result.returncode == 0 else ''

    def pane_showing(self, text, timeout=10):
        return wait_until(lambda: (lambda shown: shown if text in shown else None)(
            self.pane_text()), lambda: f'the pane never showed {text!r}:\n{self.pane_text()}',
            timeout=timeout)

    def stop(self, program):
        os.killpg(program.pid, signal.SIGTERM)
        program.wait(timeout=10)
        self.processes.remove(program)

    def close(self):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait(timeout=10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
        self.screen.close()


class Installed(unittest.TestCase):
    """Installed with apt-get on the thrown-away system, used by a normal user, purged."""

    @classmethod
    def setUpClass(cls):
        system = ThrownAwaySystem()
        run('ip', 'link', 'set', 'lo', 'up')
        with open('/proc/sys/net/ipv4/ip_unprivileged_port_start', encoding='ascii') as start:
            cls.first_unprivileged = int(start.read())
        environment = dict(os.environ, DEBIAN_FRONTEND='noninteractive')
        result = run('apt-get', 'install', '-y', '-q', DEB, env=environment, check=False)
        if result.returncode != 0:
            raise AssertionError('apt-get install failed:\n' + result.stdout + result.stderr)
        cls.files = run('dpkg', '-L', 'finger-wumble').stdout.split('\n')
        cls.home = tempfile.mkdtemp(prefix='home-', dir=system.root)
        run('useradd', '--no-create-home', '--home-dir', cls.home, '--shell', '/bin/sh', USER)
        account = pwd.getpwnam(USER)
        settings = os.path.join(cls.home, '.config', 'Finger Wumble')
        os.makedirs(settings)
        with open(os.path.join(settings, 'Finger Wumble.conf'), 'w', encoding='utf-8') as file:
            file.write(f'[Finger]\nReal%20Name={REAL_NAME}\n')
        for folder, _, names in os.walk(cls.home):
            for path in [folder] + [os.path.join(folder, name) for name in names]:
                os.chown(path, account.pw_uid, account.pw_gid)
        os.chmod(cls.home, 0o755)
        cls.session = Session(cls.home, USER)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def test_1_port_79_is_privileged_here(self):
        self.assertGreater(self.first_unprivileged, 79)
        self.assertNotEqual(pwd.getpwnam(USER).pw_uid, 0)

    def test_2_the_helper_alone_carries_the_capability(self):
        installed = [path for path in self.files if os.path.isfile(path)]
        found = run('getcap', *installed, check=False).stdout
        self.assertEqual(found.splitlines(), [f'{HELPER} cap_net_bind_service=ep'])
        self.assertIn(PROGRAM, installed)

    def test_3_a_normal_user_is_fingered_on_port_79(self):
        program = self.session.start()
        try:
            self.session.pane_showing('Finger Server Ready!')
            answer = run('finger', '@127.0.0.1', timeout=20).stdout
            self.assertIn(f'Name: {REAL_NAME}', answer)
            self.assertIn('Finger Wumble Server v1.0', answer)
            self.session.pane_showing('Being fingered by ')
        finally:
            self.session.stop(program)

    def test_4_german_chrome_keeps_the_pane_as_it_is(self):
        english = run(*self.session.as_user([PROGRAM, '--help'],
                                             self.session.environment())).stdout
        german = run(*self.session.as_user([PROGRAM, '--help'],
                                            self.session.environment('de'))).stdout
        self.assertIn('--version', german)
        self.assertNotEqual(german, english, 'the installed --help is not translated')
        self.assertIn('Optionen', german)

        shown = {}
        for language in (None, 'de'):
            program = self.session.start(language)
            try:
                shown[language] = self.session.pane_showing('Finger Server Ready!')
            finally:
                self.session.stop(program)
        self.assertEqual(shown['de'], shown[None])

    def test_5_without_the_helper_the_pane_says_why(self):
        os.rename(HELPER, HELPER + '.away')
        try:
            program = self.session.start()
            try:
                self.session.pane_showing(
                    'Finger Server could not start: The address is protected, and the port '
                    f'helper {HELPER} is not installed\n')
            finally:
                self.session.stop(program)
        finally:
            os.rename(HELPER + '.away', HELPER)

    def test_6_purge_leaves_none_of_its_files(self):
        environment = dict(os.environ, DEBIAN_FRONTEND='noninteractive')
        run('apt-get', 'remove', '--purge', '-y', '-q', 'finger-wumble', env=environment)
        status = run('dpkg-query', '-W', '-f=${Status}', 'finger-wumble', check=False).stdout
        self.assertNotIn('installed', status.replace('not-installed', ''))
        # Folders it shares with other packages stay; its own files and folders go.
        left = [path for path in self.files if path and os.path.lexists(path)
                and (not os.path.isdir(path) or 'finger-wumble' in path)]
        self.assertEqual(left, [])


def main():
    global BUILD, DEB
    BUILD = os.path.abspath(sys.argv.pop(1))
    if os.environ.get(INSIDE_MARK):
        DEB = os.environ[INSIDE_MARK]
        unittest.main(argv=sys.argv[:1] + ['Installed'], verbosity=2)
    if os.geteuid() != 0:
        skip('installing a package and acting as another user need root')
    require(TOOLS)
    folder = tempfile.mkdtemp(prefix='fw-deb-')
    try:
        DEB = build_package(BUILD, folder)
        first = unittest.main(argv=sys.argv[:1] + ['Package'], verbosity=2, exit=False)
        # The rest runs in namespaces of its own; the package is read from here.
        environment = dict(os.environ, **{INSIDE_MARK: DEB})
        started = time.monotonic()
        inside = subprocess.run(['unshare', '--mount', '--net', '--fork', '--kill-child', '--',
                                 sys.executable, os.path.abspath(__file__), BUILD],
                                env=environment)
        print(f'installed part: {time.monotonic() - started:.0f} s', file=sys.stderr)
        failed = not first.result.wasSuccessful() or inside.returncode != 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
