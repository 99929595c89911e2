#!/usr/bin/python3
"""The real program as a native Wayland client, on a compositor without a screen (sway).

    tst_wayland.py --program build-tests/src/finger-wumble [unittest options, case names]

Keys go in through the compositor's virtual keyboard (wtype), the screen is read over AT-SPI,
the clipboards with wl-paste and the windows' places from sway itself. Runs with Debian's
/usr/bin/python3 (for python3-pyatspi) as root, which it needs to run the compositor as another
account and for its private network namespace, where the program uses the real port 79;
otherwise it is skipped. Mouse cases stay with the X11 suite (tst_desktop.py): headless sway
has no pointer here.
"""

import argparse
import os
import re
import sys
import tempfile
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import wayland  # noqa: E402
from desktop import OTHER_PORT, READY_STATUS, Screen  # noqa: E402
from harness import FingerPeer, wait_until  # noqa: E402

PROGRAM = None
COMPOSITOR = None
CLIENT_ENDED = 'Finger Wumble Finger Client 1.0'


def setUpModule():
    global COMPOSITOR
    # pyatspi still calls the older names of the AT-SPI library.
    warnings.filterwarnings('ignore', category=DeprecationWarning)
    warnings.filterwarnings('ignore', category=ImportWarning)
    COMPOSITOR = wayland.Compositor().start()


def tearDownModule():
    if COMPOSITOR:
        COMPOSITOR.stop()


def keys(*names):
    wayland.keys(COMPOSITOR, *names)


def type_text(text):
    wayland.type_text(COMPOSITOR, text)


class WaylandCase(unittest.TestCase):
    """One program per case, on the shared compositor, ended with the case."""

    def start_program(self, environment=None, settings=None):
        program = wayland.WaylandProgram(COMPOSITOR, PROGRAM, environment)
        if settings:
            program.store(settings)
        self.addCleanup(program.stop)
        program.start()
        self.program = program
        self.screen = Screen(program)
        self.screen.wait_for_status(READY_STATUS)
        wait_until(lambda: (program.window() or {}).get('focused'),
                   'the main window did not get the keyboard when it opened')
        wait_until(lambda: self.screen.has_focus(self.screen.host_box()),
                   'the host box did not have the focus when the window opened')
        return program

    def peer(self, port, answer=FingerPeer.DEFAULT_ANSWER):
        peer = FingerPeer.on_loopback(port, answer=answer).start()
        self.addCleanup(peer.stop)
        return peer

    def finger(self, host, user=''):
        """Types host and user into the boxes and starts a short finger with Enter."""
        keys('ctrl+a')
        type_text(host)
        if user:
            keys('Tab')
            type_text(user)
            keys('shift+Tab')
        keys('Return')

    def wait_for_window(self, title):
        return wait_until(lambda: self.screen.window(title),
                          lambda: f'no window "{title}" appeared; windows shown: '
                                  f'{self.screen.window_titles()}')

    def wait_for_no_window(self, title, what):
        wait_until(lambda: not self.screen.window(title), what)


class StartTests(WaylandCase):

    def test_start_up_lines_and_ready_status_with_nothing_on_standard_error(self):
        program = self.start_program()
        lines = wait_until(lambda: (lambda text: text and text.endswith('Finger Server Ready!\r\n')
                                    and text)(self.screen.pane_text()),
                           lambda: f'the pane reads {self.screen.pane_text()!r}')
        self.assertRegex(lines, r'^Local Address: \S+\r\nLocal Hostname: .*\r\nWinsock: .*\r\n'
                                r'Max Sockets Available: \d+\r\n\r\nFinger Client Ready!\r\n'
                                r'Starting Finger Server\r\nFinger Server Ready!\r\n$')
        program.stop()
        self.assertEqual(program.errors(), '', 'the program wrote on its standard error')


class KeyboardTests(WaylandCase):

    def test_typed_host_and_port_reach_a_loopback_peer(self):
        peer = self.peer(OTHER_PORT)
        self.start_program()
        self.finger(f'127.0.0.1:{OTHER_PORT}', 'bob')
        self.assertEqual([q.received for q in peer.wait_for_queries(1)], [b'bob\r\n'])
        self.screen.wait_for_status(CLIENT_ENDED)
        wait_until(lambda: self.screen.pane_text() == FingerPeer.DEFAULT_ANSWER.decode(),
                   lambda: f'the pane reads {self.screen.pane_text()!r}')

    def test_menus_open_by_their_access_keys(self):
        self.start_program()
        keys('alt+f')
        wait_until(lambda: self.screen.menu_open('File'), 'Alt+F did not open the File menu')
        keys('Escape', 'Escape')
        wait_until(lambda: not self.screen.menu_open('File'), 'Escape did not close the menu')
        keys('alt+h')
        wait_until(lambda: self.screen.menu_open('Help'), 'Alt+H did not open the Help menu')
        keys('a')
        self.wait_for_window('About....')
        keys('Escape')
        self.wait_for_no_window('About....', 'Escape did not close the About box')

    def test_setup_dialog_opens_and_escape_closes_it(self):
        self.start_program()
        keys('alt+s')
        wait_until(lambda: self.screen.menu_open('Setup'), 'Alt+S did not open the Setup menu')
        keys('v')
        self.wait_for_window('Finger Server Setup')
        wait_until(lambda: (COMPOSITOR.focused_window() or {}).get('name')
                   == 'Finger Server Setup', 'the setup dialog did not get the keyboard')
        keys('Escape')
        self.wait_for_no_window('Finger Server Setup', 'Escape did not close the setup dialog')


class ClipboardTests(WaylandCase):
    ANSWER = 'one Fox\r\ntwo fox\r\n'

    def test_find_copies_the_match_and_a_keyboard_selection_is_the_primary(self):
        self.peer(OTHER_PORT, self.ANSWER.encode())
        self.start_program()
        self.finger(f'127.0.0.1:{OTHER_PORT}')
        self.screen.wait_for_status(CLIENT_ENDED)
        wait_until(lambda: self.screen.pane_text() == self.ANSWER, 'the answer was not shown')

        keys('ctrl+f')
        wait_until(lambda: self.screen.has_focus(self.screen.find(self.screen.role('text'),
                                                                  'Find:')),
                   'Ctrl+F did not open the find bar')
        type_text('fox')
        keys('Return')
        start = self.ANSWER.index('fox')
        pane = self.screen.pane_reading()
        wait_until(lambda: self.screen.text_of(pane)[1] == (start, start + 3),
                   lambda: f'Enter in the find bar selected {self.screen.text_of(pane)[1]}')
        keys('Escape')
        wait_until(lambda: self.screen.has_focus(pane), 'the pane did not get the focus back')
        keys('ctrl+c')
        wait_until(lambda: wayland.paste(COMPOSITOR) == 'fox',
                   lambda: f'wl-paste gives {wayland.paste(COMPOSITOR)!r}, not the match')

        keys('ctrl+Home', 'shift+End')
        wait_until(lambda: wayland.paste(COMPOSITOR, primary=True) == 'one Fox',
                   lambda: 'the primary selection holds '
                           f'{wayland.paste(COMPOSITOR, primary=True)!r}, not the line selected')


class HandOverTests(WaylandCase):

    def test_a_link_to_another_port_is_asked_about_and_escape_sends_nothing(self):
        other = self.peer(OTHER_PORT)
        program = self.start_program()
        handed = program.hand_over(f'finger://127.0.0.1:{OTHER_PORT}/bob')
        self.assertEqual(handed.returncode, 0, handed.stderr)
        box = self.wait_for_window('Finger Wumble')
        self.assertIn(f'port {OTHER_PORT}', '\n'.join(self.screen.labels(box)))
        wait_until(lambda: (COMPOSITOR.focused_window() or {}).get('name') == 'Finger Wumble',
                   'the box did not get the keyboard')
        keys('Escape')
        self.screen.wait_for_status(f'Finger to 127.0.0.1:{OTHER_PORT} cancelled')
        self.assertIsNone(self.screen.window('Finger Wumble'), 'Escape did not close the box')
        self.assertEqual(other.queries, [], 'a query went out after Cancel')


class ActivationTests(WaylandCase):
    """A second start hands the running window the token its launcher gave it, and the window
    comes forward with that token; no token outlives its use."""

    OWN = 'launch-of-the-running-copy'

    def activations(self):
        """The tokens the running copy activated its window with, in order, as it sent them to
        the compositor."""
        return re.findall(r'xdg_activation_v1@\d+\.activate\("([^"]*)"',
                          self.program.errors())

    def hand_over(self, environment, *arguments):
        before = len(self.activations())
        handed = self.program.hand_over(*arguments, environment=environment)
        self.assertEqual(handed.returncode, 0, handed.stderr)
        return before

    def test_the_window_comes_forward_with_the_token_handed_over(self):
        self.start_program(environment={'WAYLAND_DEBUG': 'client',
                                        'XDG_ACTIVATION_TOKEN': self.OWN})
        # Its own launcher's token brings the new window forward, once.
        wait_until(lambda: self.activations() == [self.OWN],
                   lambda: f'at start the window was activated with {self.activations()}')

        before = self.hand_over({'XDG_ACTIVATION_TOKEN': 'token-of-a-link'})
        wait_until(lambda: self.activations()[before:] == ['token-of-a-link'],
                   lambda: f'a hand-over with XDG_ACTIVATION_TOKEN activated with '
                           f'{self.activations()[before:]}')
        # Launchers on GLib before 2.76 pass the Wayland token as the startup id alone.
        before = self.hand_over({'DESKTOP_STARTUP_ID': 'token-as-startup-id'}, 'bob@127.0.0.1')
        wait_until(lambda: self.activations()[before:] == ['token-as-startup-id'],
                   lambda: f'a hand-over with DESKTOP_STARTUP_ID activated with '
                           f'{self.activations()[before:]}')
        # Without one, no token used before comes back.
        before = self.hand_over({})
        self.assertEqual(self.activations()[before:], [],
                         'a hand-over without a token activated with a stale one')

    def test_a_page_opened_after_a_hand_over_inherits_no_token(self):
        stubs = tempfile.mkdtemp(prefix='fw-opener-', dir=COMPOSITOR.folder)
        record = os.path.join(stubs, 'environment')
        with open(os.path.join(stubs, 'xdg-open'), 'w', encoding='ascii') as opener:
            opener.write(f'#!/bin/sh\nenv > {record}.part\nmv {record}.part {record}\n')
        os.chmod(os.path.join(stubs, 'xdg-open'), 0o755)
        path = stubs + os.pathsep + COMPOSITOR.environment.get('PATH', '/usr/bin:/bin')
        self.start_program(environment={'PATH': path, 'XDG_ACTIVATION_TOKEN': self.OWN,
                                        'DESKTOP_STARTUP_ID': 'startup-of-the-running-copy'})
        self.hand_over({'XDG_ACTIVATION_TOKEN': 'token-of-a-link'})
        keys('alt+h')
        wait_until(lambda: self.screen.menu_open('Help'), 'Alt+H did not open the Help menu')
        keys('w')   # Help on the Web
        wait_until(lambda: os.path.exists(record), 'the page was not handed to xdg-open')
        with open(record, encoding='utf-8') as recorded:
            environment = recorded.read()
        self.assertIn('WAYLAND_DISPLAY=', environment)
        for name in ('XDG_ACTIVATION_TOKEN', 'DESKTOP_STARTUP_ID'):
            self.assertNotIn(name + '=', environment, f'the browser inherited {name}')


class WindowTests(WaylandCase):
    """The window's size and the pane's text size come back; a remembered size that no longer
    fits is made to."""

    def character_height(self):
        text = self.screen.pane_reading().queryText()
        return text.getCharacterExtents(0, self.screen.pyatspi.WINDOW_COORDS)[3]

    def restart(self):
        self.program.stop()
        self.program.start()
        self.screen = Screen(self.program)
        self.screen.wait_for_status(READY_STATUS)

    def size(self):
        window = self.program.window()
        return window and (window['rect']['width'], window['rect']['height'])

    def test_zoom_and_size_survive_a_restart(self):
        self.start_program()
        designed = self.character_height()
        keys('ctrl+plus', 'ctrl+plus')
        zoomed = wait_until(lambda: (lambda h: h if h > designed else None)(
            self.character_height()), 'Ctrl++ did not make the pane\'s text larger')
        COMPOSITOR.command(f'[pid={self.program.process.pid}] resize set 700 420')
        left = wait_until(lambda: (lambda s: s if s and s[0] == 700 else None)(self.size()),
                          lambda: f'sway could not resize the window: {self.size()}')
        self.restart()
        wait_until(lambda: self.size() == left,
                   lambda: f'the window came back at {self.size()}, not at {left}')
        self.assertEqual(self.character_height(), zoomed,
                         'the pane\'s text size did not come back after a restart')

    def test_a_remembered_size_larger_than_a_scaled_output_fits_it(self):
        COMPOSITOR.command(f'output {wayland.OUTPUT} scale 2')
        self.addCleanup(COMPOSITOR.command, f'output {wayland.OUTPUT} scale 1')
        output = COMPOSITOR.output()['rect']
        self.assertEqual((output['width'], output['height']), (640, 400))
        # Left on a larger screen: 756 x 493 inside.
        self.start_program(settings='[View]\nLeft=40\nTop=60\nWidth=756\nHeight=493\n')
        window = self.program.window()
        inside, outer = window['window_rect'], window['rect']
        self.assertLessEqual(inside['width'], 640)
        self.assertLessEqual(inside['height'], 336)
        # The window with its title bar stands on the output. (sway's borders of 2 pixels at
        # its sides are left out: the inside may take the output's whole width.)
        left, top = outer['x'] + inside['x'], outer['y'] + inside['y']
        title = window['deco_rect']['height']
        self.assertTrue(output['x'] <= left and left + inside['width'] <= output['width']
                        and output['y'] <= top - title
                        and top + inside['height'] <= output['height'],
                        f'the window stands at {inside["width"]}x{inside["height"]}+{left}+{top}'
                        f' under a title bar {title} high, not whole on the output {output}')


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--program', required=True, help='the finger-wumble binary')
    options, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(options.program)
    if os.geteuid() != 0:
        harness.skip('runs the compositor as another account, which needs root')
    harness.require(wayland.TOOLS, wayland.MODULES)
    harness.run_in_private_network([os.path.abspath(__file__), *sys.argv[1:]])
    program = unittest.main(argv=[sys.argv[0], *rest], verbosity=2, exit=False)
    sys.exit(0 if program.result.wasSuccessful() else 1)


if __name__ == '__main__':
    main()
