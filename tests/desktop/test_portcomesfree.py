#!/usr/bin/python3
"""Two users on one machine: the second user's program serves port 79 once the first one's
has gone, without a restart.

Runs as root in a private network namespace where every user may listen on low ports
(net.ipv4.ip_unprivileged_port_start=0, which is per namespace), so no port helper is needed.
The two users are numeric user ids that no account uses (setpriv), each with a home, a runtime
folder (0700, theirs) and a session bus of their own. The session bus wants a name for its
user, so the suite's own mount namespace sees a copy of /etc/passwd and /etc/group that
names them; the machine's own files and accounts stay as they are. The first user's
program serves port 79; the second's starts, and a screen reader, its own, reads its status bar
over AT-SPI: "Not serving on port 79" and why. Once the first program ends, the second takes
the port within one retry: a caller gets the second user's profile, its pane says the port came
free and its status bar says it serves.

Usage: test_portcomesfree.py PATH-TO-finger-wumble
"""

import grp
import json
import os
import pwd
import queue
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BINARY = None
# The program asks for a held port every 15 s; a caller must reach the second user's program
# within this long after the first one ends.
TAKEN_OVER_WITHIN = 20.0
CAME_FREE_LINE = '[Finger Server ready: port 79 came free]'

# The second user's screen reader: finds the program on its accessibility bus and reports what
# its status bar and pane show whenever that changes, one JSON object per line.
READER = r"""
import json, re, sys
import pyatspi
from gi.repository import Atspi, GLib

last = [None]
found = {}

def find(accessible, role, name=None, depth=0):
    if accessible is None or depth > 12:
        return None
    try:
        if accessible.getRole() == role and name in (None, accessible.name):
            return accessible
        children = list(accessible)
    except Exception:
        return None
    for child in children:
        match = find(child, role, name, depth + 1)
        if match is not None:
            return match
    return None

def look():
    try:
        if not found:
            for application in pyatspi.Registry.getDesktop(0):
                if application is not None and application.name == "Finger Wumble":
                    # Names and descriptions read fresh each time, never from a cache.
                    application.set_cache_mask(Atspi.Cache.NONE)
                    bar = find(application, pyatspi.ROLE_STATUS_BAR)
                    pane = find(application, pyatspi.ROLE_TEXT, "Output")
                    if bar is not None and pane is not None:
                        found.update(bar=bar, pane=pane)
        if not found:
            return True
        seen = {"pane": found["pane"].queryText().getText(0, -1)}
        for label in found["bar"]:
            if label.getRole() == pyatspi.ROLE_LABEL and re.search("serving on port",
                                                                     label.name, re.I):
                seen.update(indicator=label.name, reason=label.description)
        if seen != last[0] and "indicator" in seen:
            last[0] = seen
            print(json.dumps(seen), flush=True)
    except Exception:
        found.clear()
    return True

def renamed(event):
    # The event carries the new name; asking the source for it again is a round trip that a
    # loaded machine may let time out.
    name = event.any_data
    if not isinstance(name, str):
        try:
            name = event.source.name
        except Exception:
            return
    if re.search("serving on port", name, re.I):
        print(json.dumps({"announced": name}), flush=True)

pyatspi.Registry.registerEventListener(renamed, "object:property-change:accessible-name")
# A program started from now on learns of the listener as it starts, and tells its renames.
print(json.dumps({"listening": True}), flush=True)
GLib.timeout_add(250, look)
pyatspi.Registry.start()
"""

def name_users(uids, within):
    """Makes the users' ids known by name inside this mount namespace only: copies of
    /etc/passwd and /etc/group with a line for each, mounted over the real ones."""
    for table, line in (('passwd', 'fwtest{0}:x:{0}:{0}::/nonexistent:/usr/sbin/nologin\n'),
                        ('group', 'fwtest{0}:x:{0}:\n')):
        copy = os.path.join(within, table)
        shutil.copy(os.path.join('/etc', table), copy)
        os.chmod(copy, 0o644)
        with open(copy, 'a', encoding='utf-8') as named:
            for uid in uids:
                named.write(line.format(uid))
        subprocess.run(['mount', '--bind', copy, os.path.join('/etc', table)], check=True)


def unused_ids(count, start=61000):
    """Numeric ids that no account and no group of this machine uses."""
    found = []
    candidate = start
    while len(found) < count:
        try:
            pwd.getpwuid(candidate)
        except KeyError:
            try:
                grp.getgrgid(candidate)
            except KeyError:
                found.append(candidate)
        candidate += 1
    return found


class User:
    """A user id with a home, a runtime folder and a session bus of its own, and the
    program as that user."""

    def __init__(self, uid, binary, display, real_name, within):
        self.uid = uid
        self.binary = binary
        self.folder = tempfile.mkdtemp(prefix=f'fw-user{uid}-', dir=within)
        self.runtime = os.path.join(self.folder, 'runtime')
        config = os.path.join(self.folder, 'config', 'Finger Wumble')
        os.makedirs(config)
        os.mkdir(self.runtime, 0o700)
        with open(os.path.join(config, 'Finger Wumble.conf'), 'w', encoding='utf-8') as stored:
            stored.write(f'[Finger]\nReal%20Name={real_name}\n'
                         f'Email%20Address={real_name.split()[0].lower()}@example.org\n')
        for root, folders, files in os.walk(self.folder):
            for name in [root] + [os.path.join(root, f) for f in folders + files]:
                os.chown(name, uid, uid)
        os.chmod(self.folder, 0o700)
        self.env = harness.english_locale({key: value for key, value in os.environ.items()
                                           if not key.startswith(('QT_', 'DBUS_', 'XDG_'))})
        self.env.update(HOME=self.folder, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=os.path.join(self.folder, 'config'),
                        DISPLAY=display, QT_QPA_PLATFORM='xcb',
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
        self.sanitizer_options(within)
        self.processes = []
        bus = self.spawn(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                         stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        if not address:
            raise harness.HarnessError(f'the session bus of user {uid} did not start')
        self.env['DBUS_SESSION_BUS_ADDRESS'] = address

    def sanitizer_options(self, within):
        """A sanitized build's options as the user can read them: its suppressions copied where
        the user may read them, and without the string check that libxkbcommon-x11 trips (see
        harness.Sandbox)."""
        options = self.env.get('LSAN_OPTIONS')
        if options:
            parts = []
            for part in options.split(':'):
                if part.startswith('suppressions='):
                    copy = os.path.join(within, 'lsan.supp')
                    shutil.copy(part.split('=', 1)[1], copy)
                    os.chmod(copy, 0o644)
                    part = 'suppressions=' + copy
                parts.append(part)
            self.env['LSAN_OPTIONS'] = ':'.join(parts)
        if 'ASAN_OPTIONS' in self.env:
            self.env['ASAN_OPTIONS'] = ':'.join(
                option for option in self.env['ASAN_OPTIONS'].split(':')
                if not option.startswith('strict_string_checks'))

    def spawn(self, argv, stdout=subprocess.DEVNULL, text=False):
        process = subprocess.Popen(
            ['setpriv', f'--reuid={self.uid}', f'--regid={self.uid}', '--clear-groups', *argv],
            env=self.env, cwd=self.folder, start_new_session=True, stdin=subprocess.DEVNULL,
            stdout=stdout, stderr=subprocess.PIPE, text=text)
        self.processes.append(process)
        return process

    def start_program(self):
        self.program = self.spawn([self.binary])
        return self.program

    def close(self):
        for process in reversed(self.processes):
            harness.ended(process)
            for pipe in (process.stdout, process.stderr):
                if pipe:
                    pipe.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class TwoUsersOnePort(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest('needs root, to act as two other users')
        try:
            import pyatspi  # noqa: F401
        except ImportError:
            self.skipTest('python3-pyatspi is missing')
        for tool in ('setpriv', 'dbus-daemon', 'sysctl', '/usr/libexec/at-spi-bus-launcher'):
            if not shutil.which(tool):
                self.skipTest(f'{tool} is missing')
        subprocess.run(['sysctl', '-q', '-w', 'net.ipv4.ip_unprivileged_port_start=0'],
                       check=True)
        # Both users run the same copy of the program, in a folder they may all read.
        self.folder = tempfile.mkdtemp(prefix='fw-two-users-')
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        os.chmod(self.folder, 0o755)
        binary = os.path.join(self.folder, 'finger-wumble')
        shutil.copy2(BINARY, binary)
        os.chmod(binary, 0o755)
        self.display = harness.VirtualDisplay()
        self.addCleanup(self.display.close)
        first, second = unused_ids(2)
        name_users((first, second), self.folder)
        for table in ('passwd', 'group'):
            self.addCleanup(subprocess.run, ['umount', os.path.join('/etc', table)])
        self.ann = User(first, binary, self.display.name, 'Ann Early', self.folder)
        self.addCleanup(self.ann.close)
        self.bob = User(second, binary, self.display.name, 'Bob Later', self.folder)
        self.addCleanup(self.bob.close)
        self.said = queue.Queue()
        self.announced = []   # what a screen reader is told the indicator now reads

    def read_screen(self, user):
        """Starts the user's screen reader; what it reads arrives in self.said."""
        reader = user.spawn(['/usr/bin/python3', '-c', READER], stdout=subprocess.PIPE,
                            text=True)

        listening = threading.Event()

        def pump():
            for line in reader.stdout:
                said = json.loads(line)
                if 'listening' in said:
                    listening.set()
                elif 'announced' in said:
                    self.announced.append(said['announced'])
                else:
                    self.said.put(said)
        pumping = threading.Thread(target=pump, daemon=True)
        pumping.start()

        def stop():
            # Ended before its output is closed: the thread still reads it.
            reader.kill()
            reader.wait()
            pumping.join(10)
        self.addCleanup(stop)
        if not listening.wait(30):
            self.fail("the second user's screen reader did not start listening")

    def wait_for_screen(self, condition, what, timeout=30.0):
        """The first screen the reader reports that meets the condition."""
        deadline = time.monotonic() + timeout
        seen = None
        while time.monotonic() < deadline:
            try:
                seen = self.said.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                break
            if condition(seen):
                return seen
        self.fail(f'{what}; the screen reader last read {seen}')

    def test_second_user_serves_once_the_first_one_has_gone(self):
        ann = self.ann.start_program()
        harness.wait_until(lambda: b'Ann Early' in self.reply() or ann.poll() is not None,
                           'the first user\'s program did not serve port 79', timeout=30)
        self.assertIsNone(ann.poll(), harness.describe(ann))

        # The screen reader listens before the program starts, as a desktop's does.
        self.read_screen(self.bob)
        bob = self.bob.start_program()
        waiting = self.wait_for_screen(lambda s: 'Finger Server could not start' in
                                       s.get('pane', ''), 'the second program did not start')
        self.assertEqual(waiting['indicator'], 'Not serving on port 79')
        self.assertEqual(waiting['reason'],
                         'The bound address is already in use\nAnother program holds the port; '
                         'it is asked for again every 15 seconds.')
        self.assertIn('Finger Server could not start: The bound address is already in use\r\n',
                      waiting['pane'])
        self.assertIn(b'Ann Early', self.reply())

        ann.send_signal(signal.SIGTERM)
        self.assertEqual(ann.wait(30), 0, harness.describe(ann))
        gone = time.monotonic()
        harness.wait_until(lambda: b'Bob Later' in self.reply(),
                           lambda: f'a caller got {self.reply()!r}, not the second user\'s '
                                   'profile', timeout=TAKEN_OVER_WITHIN)
        self.assertLess(time.monotonic() - gone, TAKEN_OVER_WITHIN)
        self.assertEqual(self.reply(), b'Name: Bob Later\r\nEmail: bob@example.org\r\nWWW: '
                                       b'\r\n\r\n\r\n\r\nFinger Wumble Server v1.0\r\n')
        serving = self.wait_for_screen(
            lambda s: s['indicator'] == 'Serving on port 79' and CAME_FREE_LINE in s['pane'],
            'the second program did not say that it serves')
        self.assertIn('\r\n' + CAME_FREE_LINE + '\r\n', serving['pane'])
        harness.wait_until(lambda: 'Serving on port 79' in self.announced,
                           lambda: f'the screen reader was told only {self.announced}')
        # Its callers are logged as any program's are: once their name is looked up, which the
        # reply does not wait for. (The reader tells a screen only when it has changed.)
        logged = CAME_FREE_LINE + '\r\nBeing fingered by '
        if logged not in serving['pane']:
            self.wait_for_screen(lambda s: logged in s['pane'],
                                 'the second program did not log its caller')
        self.assertIsNone(bob.poll(), harness.describe(bob))

    def reply(self):
        try:
            return harness.finger(b'\r\n', timeout=5)
        except OSError:
            return b''


if __name__ == '__main__':
    harness.run_suite(__doc__, globals(), 'BINARY', mount=True)
