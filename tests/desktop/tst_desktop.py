#!/usr/bin/python3
"""The real program on a real (virtual) desktop, driven by key presses and clicks.

    tst_desktop.py --program build-tests/src/finger-wumble [unittest options, case names]

Runs with Debian's /usr/bin/python3 (for python3-pyatspi) as root: the suite makes a private
network namespace so that the program uses the real port 79; without root it is skipped.
"""

import argparse
import contextlib
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import warnings
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop  # noqa: E402  (beside this file)
import harness  # noqa: E402
from desktop import READY_STATUS, OTHER_PORT, keys, type_text, click, drag  # noqa: E402
from harness import PEER_HOST, PEER_OTHER_HOST, OUR_ADDRESS, wait_until  # noqa: E402

PROGRAM = None
DESK = None
PEER = None
PEER_PROBLEM = None
CLIENT_ENDED = 'Finger Wumble Finger Client 1.0'
ANSWER = 'Login: bob\r\nPlan:\r\nnone\r\n'
GERMAN_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                             'translations', 'finger-wumble_de.ts')


def read_file(path):
    if not os.path.exists(path):
        return None
    with open(path, 'rb') as written:
        return written.read()


def german_caption(context, text):
    """A text of the window in German as translated, its access key marked with &."""
    for found in ElementTree.parse(GERMAN_SOURCE).getroot().iter('context'):
        if found.findtext('name') == context:
            for message in found.iter('message'):
                if message.findtext('source') == text:
                    return message.findtext('translation')
    raise AssertionError(f'{GERMAN_SOURCE} has no "{text}" in {context}')


def german(context, text):
    """A text of the window in German as the screen shows it, without its access key's &."""
    return re.sub('&(.)', r'\1', german_caption(context, text))


def setUpModule():
    global DESK, PEER
    # pyatspi still calls the older names of the AT-SPI library.
    warnings.filterwarnings('ignore', category=DeprecationWarning)
    warnings.filterwarnings('ignore', category=ImportWarning)
    global PEER_PROBLEM
    DESK = desktop.Desktop().start()
    try:
        PEER = harness.FingerPeer.linked().start()
    except harness.HarnessError as problem:
        # The cases that finger a remote host are skipped; the others still run.
        PEER_PROBLEM = str(problem)
    except BaseException:
        DESK.stop()
        raise


def tearDownModule():
    if PEER:
        PEER.stop()
    if DESK:
        DESK.stop()


class DesktopCase(unittest.TestCase):
    """One program per case, started on the shared desktop and ended with the case."""

    needs_peer = False

    def setUp(self):
        if self.needs_peer:
            self.need_peer()
        if PEER:
            PEER.reset()
        self.clipboard = desktop.Selection('clipboard')
        self.primary = desktop.Selection('primary')
        self.addCleanup(self.clipboard.release)
        self.addCleanup(self.primary.release)

    def need_peer(self):
        if not PEER:
            self.skipTest(PEER_PROBLEM)

    def start_program(self, hosts=(), language=None, ready=READY_STATUS, environment=None,
                      started_in=None):
        program = desktop.Program(DESK, PROGRAM, language, environment)
        if hosts:
            program.store_hosts(*hosts)
        if started_in:
            program.working_folder = started_in
        self.addCleanup(program.stop)   # also when it fails to start
        program.start()
        screen = desktop.Screen(program)
        screen.wait_for_status(ready)
        wait_until(lambda: desktop.active_window() == program.window,
                   'the main window did not get the keyboard when it opened')
        wait_until(lambda: screen.has_focus(screen.host_box()),
                   'the host box did not have the focus when the window opened')
        self.program, self.screen = program, screen
        return program, screen

    # What the user sees and does, in the words of the window.

    def host_text(self):
        return self.screen.text_of(self.screen.host_box())[0]

    def click_control(self, node, what):
        self.assertIsNotNone(node, f'{what} is not on the screen')
        click(*self.screen.centre(node))

    def click_button(self, caption):
        self.click_control(self.screen.button(caption), f'the button "{caption}"')

    def choose(self, menu, item):
        """Opens a top menu with a click and clicks one of its items."""
        self.click_control(self.screen.menu(menu), f'the menu "{menu}"')
        wait_until(lambda: self.screen.menu_open(menu), f'the menu "{menu}" did not open')
        entry = self.screen.find(self.screen.role('menu_item'), item,
                                 root=self.screen.menu(menu))
        self.click_control(entry, f'the item "{item}" of the menu "{menu}"')

    def wait_for_window(self, title, timeout=10.0):
        return wait_until(lambda: desktop.xwindow(title),
                          lambda: f'no window "{title}" appeared; windows shown: '
                                  f'{self.screen.window_titles()}', timeout)

    def pane_text(self):
        """The pane's text as Select All and Copy put it on the clipboard."""
        self.click_control(self.screen.pane(), 'the output pane')
        self.clipboard.hold('(the pane was not copied)')
        keys('ctrl+a', 'ctrl+c')
        return wait_until(lambda: self._copied(), 'Ctrl+A, Ctrl+C in the pane copied nothing')

    def _copied(self):
        text = self.clipboard.text()
        return text if text not in (None, '(the pane was not copied)') else None

    def finger_peer(self, how):
        """Types the peer's host and starts a short finger by Enter or by the button."""
        self.click_control(self.screen.host_box(), 'the host box')
        keys('ctrl+a')
        type_text(PEER_HOST)
        if how == 'enter':
            keys('Return')
        else:
            self.click_button('Short Finger')

    def save_through_dialog(self, program, file_menu, save_item, dialog_title, name):
        """Saves the pane through the file dialog that the menu item opens, as the file
        `name` in the program's home; returns what was written."""
        self.choose(file_menu, save_item)
        dialog = self.wait_for_window(dialog_title)
        desktop.activate(dialog)
        path = os.path.join(program.home, name)
        keys('ctrl+a')
        type_text(path)
        keys('Return')
        return wait_until(lambda: read_file(path), f'Save As did not write {path}')

    def show_peer_answer(self, answer):
        """Has the peer answer `answer` to a short finger by Enter, and waits until the pane
        shows it whole."""
        PEER.reset(answer.encode())
        self.finger_peer('enter')
        self.screen.wait_for_status(CLIENT_ENDED)
        wait_until(lambda: self.screen.pane_text() == answer, 'the answer was not shown')

    def open_menu_by(self, key):
        """Opens the pane's context menu by a key; gives its place on the screen (x, y)."""
        keys(key)
        return wait_until(self._shown_menu, f'{key} opened no context menu')

    def _shown_menu(self):
        # A popup menu is no child of the program for a screen reader: it is found as the
        # program's other window on the X display.
        found = desktop.xdotool('search', '--onlyvisible', '--pid', self.program.process.pid)
        for window in found.split():
            if int(window) != self.program.window:
                geometry = desktop.xdotool('getwindowgeometry', window)
                x, y = re.search(r'Position: (-?\d+),(-?\d+)', geometry).groups()
                return int(x), int(y)
        return None

    def wait_for_menu_closed(self):
        wait_until(lambda: self._shown_menu() is None, 'the context menu stayed open')

    def assert_answer_shown(self):
        self.screen.wait_for_status(CLIENT_ENDED)
        self.assertEqual(self.pane_text(), ANSWER, 'the pane does not show the answer')


class QueryTests(DesktopCase):
    needs_peer = True

    def test_enter_in_host_box_runs_one_short_finger(self):
        self.start_program()
        keys('Tab')
        type_text('bob')
        keys('shift+Tab')
        type_text(PEER_HOST)
        PEER.hold()
        keys('Return')
        queries = PEER.wait_for_queries(1)
        self.screen.wait_for_status(f'Connected to {PEER_HOST}')
        keys('KP_Enter')   # while the query runs: starts nothing
        PEER.release()
        self.assert_answer_shown()
        self.assertEqual([q.received for q in queries], [b'bob\r\n'])

        # Enter with Shift, and the keypad's Enter, start a short finger as well.
        self.click_control(self.screen.host_box(), 'the host box')
        keys('shift+Return')
        PEER.wait_for_queries(2)
        self.screen.wait_for_status(CLIENT_ENDED)
        keys('KP_Enter')
        PEER.wait_for_queries(3)
        self.screen.wait_for_status(CLIENT_ENDED)
        self.assertEqual([q.received for q in PEER.queries], [b'bob\r\n'] * 3,
                         'Enter during the query started a query of its own')

    def test_button_runs_short_finger(self):
        self.start_program()
        self.finger_peer('button')
        self.assertEqual([q.received for q in PEER.wait_for_queries(1)], [b'\r\n'])
        self.assert_answer_shown()

    def test_long_finger_asks_for_the_long_form(self):
        self.start_program()
        type_text(PEER_HOST)
        keys('Tab')
        type_text('bob')
        self.click_button('Long Finger')
        self.assertEqual([q.received for q in PEER.wait_for_queries(1)], [b'/w bob\r\n'])
        self.assert_answer_shown()

    def test_host_typed_is_the_host_fingered(self):
        # The history holds a longer host that starts with what the user types.
        program, _ = self.start_program(hosts=(PEER_OTHER_HOST,))
        keys('ctrl+a')
        type_text(PEER_HOST)
        self.assertEqual(self.host_text(), PEER_HOST, 'the host box completed the typed host')
        self.click_button('Short Finger')
        queries = PEER.wait_for_queries(1)
        self.assertEqual(queries[0].address, PEER_HOST,
                         f'the query went to {queries[0].address}, not to the host typed')
        self.screen.wait_for_status(CLIENT_ENDED)
        program.stop()
        self.assertEqual(program.stored('Setup', 'Host List0'), PEER_HOST)
        self.assertEqual(program.stored('Setup', 'Host List1'), PEER_OTHER_HOST)

    def test_exit_stores_the_host_history(self):
        program, _ = self.start_program()
        self.finger_peer('enter')
        PEER.wait_for_queries(1)
        self.screen.wait_for_status(CLIENT_ENDED)
        keys('alt+f')
        wait_until(lambda: self.screen.menu_open('File'), 'Alt+F did not open the File menu')
        keys('x')
        self.assertEqual(program.wait_for_exit(), 0)
        self.assertEqual(program.stored('Setup', 'Host List0'), PEER_HOST)
        self.assertEqual(program.stored('Setup', 'Host List1'), '')


class FocusTests(DesktopCase):

    def test_host_shown_at_start_is_replaced_by_typing(self):
        self.start_program(hosts=('10.79.0.99',))
        self.assertEqual(self.screen.text_of(self.screen.host_box()),
                         ('10.79.0.99', (0, 10)), 'the host shown at start was not selected')
        type_text(PEER_HOST)
        self.assertEqual(self.host_text(), PEER_HOST,
                         'typing did not replace the host shown at start')
        # The drop-down list opened and closed leaves the caret where it was.
        keys('F4')
        wait_until(lambda: self.screen.find(self.screen.role('list')) and
                   self.screen.showing(self.screen.find(self.screen.role('list'))),
                   'F4 did not open the host list')
        keys('Escape')
        type_text('1')
        wait_until(lambda: self.host_text() == PEER_OTHER_HOST,
                   lambda: f'after the host list closed, typing gave "{self.host_text()}"')

    def test_typing_survives_switching_windows(self):
        self.start_program()
        self.choose('Setup', 'Server')
        dialog = self.wait_for_window('Finger Server Setup')
        desktop.activate(dialog)

        # A caller is answered while the dialog is open.
        self.assertIn(b'Finger Wumble Server v1.0', harness.finger(b'someone\r\n'))

        type_text('Ann')
        keys('Tab', 'Tab', 'Tab')
        type_text('I finger')
        self.switch_away_and_back(dialog)
        type_text(' and am fingered')
        texts = self.screen.texts(self.screen.window('Finger Server Setup'))
        self.assertEqual(self.screen.text_of(texts[-1])[0], 'I finger and am fingered',
                         'switching to another window and back lost the description typed')
        self.click_button('OK')
        wait_until(lambda: not desktop.xwindow('Finger Server Setup'),
                   'OK did not close the setup dialog')
        reply = harness.finger(b'/W ann\r\n')
        self.assertTrue(reply.startswith(b'Name: Ann\r\n\r\nI finger and am fingered\r\n'),
                        reply)

        # The mail form keeps what the user typed in the same way.
        keys('alt+h')
        wait_until(lambda: self.screen.menu_open('Help'), 'Alt+H did not open the Help menu')
        keys('v', 'Return')
        form = self.wait_for_window("Let's send an email to Vorpel")
        desktop.activate(form)
        type_text('me@example')
        self.switch_away_and_back(form)
        type_text('.org')
        form_texts = self.screen.texts(self.screen.window("Let's send an email to Vorpel"))
        self.assertIn('me@example.org', [self.screen.text_of(n)[0] for n in form_texts])
        keys('Escape')
        wait_until(lambda: not desktop.xwindow("Let's send an email to Vorpel"),
                   'Escape did not close the mail form')

    def switch_away_and_back(self, window):
        other = subprocess.Popen(['xmessage', '-geometry', '+0+0', 'another window'],
                                 env=DESK.environment, start_new_session=True,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.ended, other)
        xmessage = self.wait_for_window('xmessage')
        desktop.activate(xmessage)
        desktop.activate(window)
        harness.ended(other)


class MenuTests(DesktopCase):

    def test_alt_f_opens_the_file_menu(self):
        self.need_peer()
        self.start_program()
        keys('alt+f')
        wait_until(lambda: self.screen.menu_open('File'),
                   lambda: 'Alt+F did not open the File menu; the focus is on '
                           f'"{getattr(self.screen.focused(), "name", None)}"')
        keys('Escape', 'Escape')
        wait_until(lambda: self.screen.has_focus(self.screen.host_box()),
                   'the focus did not come back to the host box')
        self.assertEqual(PEER.queries, [], 'Alt+F started a query')
        # The button has a key of its own.
        type_text(PEER_HOST)
        keys('alt+o')
        PEER.wait_for_queries(1)
        self.assert_answer_shown()

    def test_menus_open_by_mouse_and_by_access_key(self):
        self.start_program()
        self.choose('Help', 'About Finger Wumble')
        about = self.wait_for_window('About....')
        keys('Return')
        wait_until(lambda: not desktop.xwindow('About....'), 'Enter did not close the About box')
        keys('alt+h')
        wait_until(lambda: self.screen.menu_open('Help'), 'Alt+H did not open the Help menu')
        keys('a')
        about = self.wait_for_window('About....')
        self.assertTrue(about)
        keys('Escape')
        wait_until(lambda: not desktop.xwindow('About....'), 'Esc did not close the About box')


class ClipboardTests(DesktopCase):

    def test_copy_takes_the_pane_as_it_is(self):
        self.start_program()
        self.clipboard.hold('the user\'s own text')
        self.click_control(self.screen.pane(), 'the output pane')
        keys('ctrl+c')   # nothing is selected
        # The Edit menu opened afterwards shows that the key has been handled.
        self.click_control(self.screen.menu('Edit'), 'the menu "Edit"')
        wait_until(lambda: self.screen.menu_open('Edit'), 'the Edit menu did not open')
        keys('Escape')
        self.assertEqual(self.clipboard.text(), 'the user\'s own text',
                         'Ctrl+C with nothing selected changed the clipboard')

        # The menu was last opened with nothing selected; the keys still copy the selection.
        self.click_control(self.screen.pane(), 'the output pane')
        keys('ctrl+a', 'ctrl+c')
        copied = wait_until(lambda: self._changed_clipboard('the user\'s own text'),
                            'Ctrl+A, Ctrl+C did not put the pane on the clipboard')
        self.assertTrue(copied.startswith(f'Local Address: {OUR_ADDRESS}\r\n'), copied)
        self.assertTrue(copied.endswith('Starting Finger Server\r\nFinger Server Ready!\r\n'),
                        copied)

        # Copy from the menu reaches the desktop's clipboard as well.
        self.clipboard.hold('replaced by Copy')
        self.choose('Edit', 'Copy')
        self.assertEqual(wait_until(lambda: self._changed_clipboard('replaced by Copy'),
                                    'Edit > Copy did not reach the clipboard'), copied)

    def _changed_clipboard(self, before):
        text = self.clipboard.text()
        return text if text is not None and text != before else None

    def test_selecting_in_the_pane_sets_the_primary_selection(self):
        self.start_program()
        self.primary.hold('older text')
        x, y, width, _ = self.screen.extents(self.screen.pane())
        self.click_control(self.screen.pane(), 'the output pane')
        keys('ctrl+Home')   # the first line in sight
        first_line = y + 8
        drag((x + 1, first_line), (x + width - 20, first_line))
        wait_until(lambda: self.primary.text() == f'Local Address: {OUR_ADDRESS}',
                   lambda: f'a middle click would paste "{self.primary.text()}"')
        click(x + 20, first_line, repeat=2)     # a double click on the first word
        wait_until(lambda: self.primary.text() == 'Local',
                   lambda: f'a middle click would paste "{self.primary.text()}"')


class OpenerCase(DesktopCase):
    """A case whose program hands the URLs it opens to an xdg-open that notes them."""
    needs_peer = True
    WEB = 'https://example.org/plan?x=1&y=two'

    def start_with_opener(self):
        """Starts the program with an xdg-open of ours first on PATH, which notes each URL."""
        folder = tempfile.mkdtemp(prefix='fw-opener-', dir=DESK.folder)
        self.opened_file = os.path.join(folder, 'opened')
        opener = os.path.join(folder, 'xdg-open')
        with open(opener, 'w') as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> {self.opened_file}\n')
        os.chmod(opener, 0o755)
        path = folder + os.pathsep + DESK.environment.get('PATH', '/usr/bin:/bin')
        return self.start_program(environment={'PATH': path})

    def opened(self):
        text = read_file(self.opened_file)
        return text.decode().splitlines() if text else []


class LinkTests(OpenerCase):

    def test_clicks_on_links_open_them_or_finger(self):
        self.start_with_opener()
        answer = f'Plan: read {self.WEB},\r\nor (finger://{PEER_HOST}/alice).\r\n'
        self.show_peer_answer(answer)

        desktop.click(*self.screen.character_centre(answer.index('example')))
        wait_until(lambda: self.opened() == [self.WEB],
                   lambda: f'the desktop was asked to open {self.opened()}, not {self.WEB}')

        PEER.reset(b'Login: alice\r\n')
        desktop.click(*self.screen.character_centre(answer.index('finger://') + 3))
        self.assertEqual([q.received for q in PEER.wait_for_queries(1)], [b'alice\r\n'])
        self.screen.wait_for_status(CLIENT_ENDED)
        wait_until(lambda: self.screen.pane_text() == 'Login: alice\r\n',
                   'the finger link\'s answer was not shown')
        self.assertEqual(self.opened(), [self.WEB], 'the finger link went to the desktop')


class PortTests(DesktopCase):
    """A host may name its port. Typed in the host box it is fingered there at once; named by a
    link or a command line, whatever a web page handed over, only once the user agrees."""

    HOST = f'127.0.0.1:{OTHER_PORT}'
    LINK = f'finger://127.0.0.1:{OTHER_PORT}/bob'

    def setUp(self):
        super().setUp()
        self.other = harness.FingerPeer.on_loopback(OTHER_PORT).start()
        self.addCleanup(self.other.stop)

    def box(self):
        """The box over the main window, once it has the keyboard."""
        box = wait_until(lambda: self.screen.window('Finger Wumble'),
                         lambda: f'no box appeared; windows shown: {self.screen.window_titles()}')
        shown = wait_until(lambda: desktop.xwindow('Finger Wumble'), 'the box has no window')
        wait_until(lambda: desktop.active_window() == shown, 'the box did not get the keyboard')
        return box

    def box_text(self, box):
        return '\n'.join(self.screen.labels(box))

    def assert_sent(self, count):
        """After a moment in which a query could have gone out, exactly `count` have."""
        time.sleep(0.5)
        self.assertEqual(len(self.other.queries), count,
                         f'the server on port {OTHER_PORT} got {self.other.queries}')

    def test_a_link_to_another_port_is_asked_about_first(self):
        program, _ = self.start_program()
        handed = program.hand_over(self.LINK)
        self.assertEqual(handed.returncode, 0, 'the second start waited for the box: '
                         + handed.stderr)
        box = self.box()
        text = self.box_text(box)
        for part in ('"bob"', '127.0.0.1', f'port {OTHER_PORT}'):
            self.assertIn(part, text, 'the box does not say where the query would go')
        self.assert_sent(0)
        self.click_control(self.screen.find(self.screen.role('push_button'), 'OK', root=box),
                           'the box\'s button "OK"')
        queries = self.other.wait_for_queries(1)
        self.assertEqual([(q.port, q.received) for q in queries], [(OTHER_PORT, b'bob\r\n')])
        self.assert_answer_shown()
        self.assertEqual(self.host_text(), self.HOST)

        # Enter answers as the box's default button does: Cancel, and nothing is sent.
        handed = program.hand_over(f'finger://127.0.0.1:{OTHER_PORT}/FLUSHALL')
        self.assertEqual(handed.returncode, 0, handed.stderr)
        self.assertIn('"FLUSHALL"', self.box_text(self.box()))
        keys('Return')
        self.screen.wait_for_status(f'Finger to {self.HOST} cancelled')
        self.assertIsNone(self.screen.window('Finger Wumble'), 'Enter did not close the box')
        self.assert_sent(1)

    def test_a_link_on_the_command_line_is_asked_about_first(self):
        program = desktop.Program(DESK, PROGRAM, arguments=[self.LINK])
        self.addCleanup(program.stop)
        program.start()
        self.screen = desktop.Screen(program)
        self.assertIn(f'port {OTHER_PORT}', self.box_text(self.box()))
        keys('Escape')
        self.screen.wait_for_status(f'Finger to {self.HOST} cancelled')
        self.assert_sent(0)

    def test_a_port_typed_in_the_host_box_is_fingered_at_once(self):
        program, _ = self.start_program()
        type_text(self.HOST)
        keys('Tab')
        type_text('bob')
        self.other.hold()
        keys('Return')
        # The status line keeps the host as typed, port and all.
        self.screen.wait_for_status(f'Connected to {self.HOST}')
        self.other.release()
        self.assertEqual([q.received for q in self.other.wait_for_queries(1)], [b'bob\r\n'])
        self.assert_answer_shown()
        self.assertIsNone(self.screen.window('Finger Wumble'), 'a box asked about a typed port')
        program.stop()
        self.assertEqual(program.stored('Setup', 'Host List0'), self.HOST)

    def test_a_port_out_of_range_is_said_and_nothing_is_sent(self):
        self.start_program()
        type_text('127.0.0.1:65536')
        keys('Return')
        reason = '"127.0.0.1:65536" names port 65536: a port is a number from 1 to 65535'
        self.assertIn(reason, self.box_text(self.box()))
        keys('Return')
        self.screen.wait_for_status(reason)
        self.assertIsNone(self.screen.window('Finger Wumble'), 'Enter did not close the box')
        self.assert_sent(0)


class ContextMenuTests(OpenerCase):
    ANSWER = f'{OpenerCase.WEB} is the plan\r\nask bob@{PEER_HOST}\r\n'

    def test_menu_key_and_shift_f10_open_the_menu_at_the_caret(self):
        self.start_with_opener()
        self.show_peer_answer(self.ANSWER)
        self.click_control(self.screen.pane(), 'the output pane')
        keys('ctrl+Home')
        desktop.xdotool('mousemove', '--sync', 5, 5)   # far from the caret

        menu_x, menu_y = self.open_menu_by('Menu')
        caret_x, caret_y = self.screen.character_centre(0)
        self.assertLess(abs(menu_x - caret_x) + abs(menu_y - caret_y), 40,
                        f'the menu opened at {menu_x},{menu_y}, not at the caret '
                        f'({caret_x},{caret_y})')
        keys('o')   # Open Link
        self.wait_for_menu_closed()
        wait_until(lambda: self.opened() == [self.WEB],
                   lambda: f'Open Link opened {self.opened()}, not {self.WEB}')

        self.clipboard.hold('(nothing copied)')
        self.open_menu_by('shift+F10')
        keys('a')   # Copy Link Address
        self.wait_for_menu_closed()
        wait_until(lambda: self.clipboard.text() == self.WEB,
                   lambda: f'Copy Link Address copied "{self.clipboard.text()}"')

        # At the end of the second line, after the address: offered to finger.
        keys('Down', 'End')
        menu_x, menu_y = self.open_menu_by('shift+F10')
        caret_x, _ = self.screen.character_centre(len(self.ANSWER) - 3)
        self.assertLess(abs(menu_x - caret_x), 30, 'the menu did not open at the caret')
        PEER.reset(b'Login: bob\r\n')
        keys('i')   # Finger bob@...
        self.assertEqual([q.received for q in PEER.wait_for_queries(1)], [b'bob\r\n'])
        self.screen.wait_for_status(CLIENT_ENDED)

        # Copy keeps the Edit menu's rules: with nothing selected it is off and the clipboard
        # stays; with a selection it copies it.
        self.clipboard.hold('the user\'s own text')
        self.click_control(self.screen.pane(), 'the output pane')
        self.open_menu_by('Menu')
        keys('c', 'Escape')
        self.wait_for_menu_closed()
        self.assertEqual(self.clipboard.text(), 'the user\'s own text')
        keys('ctrl+Home', 'shift+End')
        self.open_menu_by('shift+F10')
        keys('c')
        self.wait_for_menu_closed()
        wait_until(lambda: self.clipboard.text() == 'Login: bob',
                   lambda: f'Copy in the menu copied "{self.clipboard.text()}"')


class WatchTests(DesktopCase):
    """Watched queries: a plan that changed is logged in the pane, said on the status line and
    on the desktop; one that did not change shows nothing."""
    needs_peer = True
    CHANGED = 'Login: bob\r\nPlan:\r\nlunch at noon\r\n'

    def watched_entries(self):
        """The rows of the list of watches as a screen reader reads them; a row that goes while
        it is read is left out."""
        window = self.screen.window('Watched Queries')
        entries = []
        for node in self.screen.nodes(window) if window else ():
            with contextlib.suppress(Exception):
                if node.getRole() == self.screen.role('list_item'):
                    entries.append(node.name)
        return entries

    def wait_for_entry(self, row, words):
        """The entry of the list of watches in this row, once it holds these words."""
        def entry():
            entries = self.watched_entries()
            return entries[row] if len(entries) > row and words in entries[row] else None
        return wait_until(entry, lambda: f'the list of watches reads {self.watched_entries()}')

    def test_a_changed_plan_is_logged_and_notified(self):
        notices = desktop.NotificationServer(DESK).start()
        self.addCleanup(notices.stop)
        self.start_program()
        keys('Tab')
        type_text('bob<&>')   # a name that is markup to the notification service
        keys('shift+Tab')
        type_text(PEER_HOST)
        keys('Return')
        self.screen.wait_for_status(CLIENT_ENDED)
        wait_until(lambda: self.screen.pane_text() == ANSWER, 'the answer was not shown')

        # The context menu on the finished answer offers Watch..., by its key.
        name = f'bob<&>@{PEER_HOST}'
        self.click_control(self.screen.pane(), 'the output pane')
        self.open_menu_by('shift+F10')
        keys('w')
        self.wait_for_window('Watch')
        keys('Return')   # every 60 minutes, as offered
        self.screen.wait_for_status(f'Watching {name} every 60 minutes')

        # The plan changes; File, Watched... by the mouse, and Check Now.
        PEER.reset(self.CHANGED.encode())
        self.choose('File', 'Watched...')
        self.wait_for_window('Watched Queries')
        self.click_button('Check Now')
        self.assertEqual([q.received for q in PEER.wait_for_queries(1)], [b'bob<&>\r\n'])
        entry = self.wait_for_entry(0, 'changed at')
        at = re.search(r'changed at (\d\d:\d\d)$', entry)
        self.assertTrue(at, f'the list says "{entry}", not when it changed')
        at = at.group(1)
        self.assertEqual(entry, f'{name}, every 60 min: changed at {at}')
        block = (f'[{name} changed at {at}]\r\n Login: bob\r\n Plan:\r\n-none\r\n'
                 '+lunch at noon\r\n')
        wait_until(lambda: self.screen.pane_text() == ANSWER + block,
                   lambda: f'the pane reads {self.screen.pane_text()!r}')
        self.screen.wait_for_status(f'{name} changed at {at}')
        wait_until(lambda: notices.notifications(), 'no notification reached the desktop')
        self.assertEqual(notices.notifications(),
                         [{'app': 'Finger Wumble', 'summary': 'Finger Wumble',
                           'body': f'bob&lt;&amp;&gt;@{PEER_HOST} changed'}])
        keys('Escape')
        wait_until(lambda: not desktop.xwindow('Watched Queries'),
                   'Esc did not close the list of watches')

        # A second watch, by File, Watch... and its key, of a host whose plan stays the same:
        # its check shows nothing.
        self.click_control(self.screen.host_box(), 'the host box')
        keys('ctrl+a')
        type_text(PEER_OTHER_HOST)
        keys('Return')
        self.screen.wait_for_status(CLIENT_ENDED)
        keys('alt+f')
        wait_until(lambda: self.screen.menu_open('File'), 'Alt+F did not open the File menu')
        keys('w')
        self.wait_for_window('Watch')
        keys('Return')
        other = f'bob<&>@{PEER_OTHER_HOST}'
        self.screen.wait_for_status(f'Watching {other} every 60 minutes')
        self.choose('File', 'Watched...')
        self.wait_for_window('Watched Queries')
        desktop.activate(desktop.xwindow('Watched Queries'))
        keys('Down', 'alt+n')   # the second entry, Check Now by its key
        PEER.wait_for_queries(3)
        entry = self.wait_for_entry(1, 'unchanged at')
        self.assertTrue(re.fullmatch(re.escape(other) + r', every 60 min: unchanged at \d\d:\d\d',
                                     entry), entry)
        self.assertEqual(self.screen.pane_text(), self.CHANGED)
        self.assertEqual(self.screen.status(), f'Watching {other} every 60 minutes')
        self.assertEqual(len(notices.notifications()), 1)

        # Stop the first; the one left is stored for the next start, as an array.
        keys('alt+w', 'Up', 'alt+s')   # the list, its first entry, Stop
        wait_until(lambda: len(self.watched_entries()) == 1,
                   lambda: f'Stop left {self.watched_entries()}')
        self.assertTrue(self.watched_entries()[0].startswith(other + ','))
        keys('Escape')
        self.program.stop()
        self.assertEqual(self.program.stored('Watch', 'size'), '1')
        self.assertEqual(self.program.stored('Watch', '1\\Host'), PEER_OTHER_HOST)
        self.assertEqual(self.program.stored('Watch', '1\\Interval'), '60')


class CallersTests(DesktopCase):
    """File > Callers...: who fingered the user, past the queries that clear the pane, told on
    the desktop when Setup > Notify When Fingered is on."""
    needs_peer = True
    CALLERS = (b'alice\r\n', b'bob\r\n', b'/W carol\r\n')

    def callers_table(self):
        window = self.screen.window('Callers')
        return window and self.screen.find(self.screen.role('table'), root=window)

    def cell(self, table, row, column):
        return table.queryTable().getAccessibleAt(row, column).name

    def test_callers_are_listed_copied_and_notified(self):
        notices = desktop.NotificationServer(DESK).start()
        self.addCleanup(notices.stop)
        self.start_program()
        self.choose('Setup', 'Notify When Fingered')
        wait_until(lambda: not self.screen.menu_open('Setup'), 'the Setup menu stayed open')
        for query in self.CALLERS:
            self.assertIn(b'Finger Wumble Server v1.0', harness.finger(query))
        wait_until(lambda: (self.screen.pane_text() or '').count('Being fingered by') == 3,
                   lambda: f'the pane did not log three callers: {self.screen.pane_text()!r}')
        name = re.search(r'Being fingered by (\S+)\r\n', self.screen.pane_text()).group(1)
        # One notification at once; the other two wait for the end of the minute.
        wait_until(lambda: notices.notifications(), 'no notification reached the desktop')
        time.sleep(1)
        self.assertEqual(notices.notifications(), [{'app': 'Finger Wumble',
                                                    'summary': 'Finger Wumble',
                                                    'body': f'Fingered by {name}'}])

        # A query clears the pane; the callers stay.
        self.finger_peer('enter')
        self.screen.wait_for_status(CLIENT_ENDED)
        self.assertNotIn('Being fingered by', self.screen.pane_text())

        self.choose('File', 'Callers...')
        self.wait_for_window('Callers')
        table = wait_until(self.callers_table, 'the Callers window shows no table')
        cells = table.queryTable()
        self.assertEqual((cells.nRows, cells.nColumns), (3, 4))
        self.assertEqual([cells.getColumnHeader(c).name for c in range(4)],
                         ['Time', 'Caller', 'Asked', 'Ended'])
        self.assertEqual([self.cell(table, row, 2) for row in range(3)],
                         ['alice', 'bob', '/W carol'])
        self.assertEqual([self.cell(table, row, 1) for row in range(3)], [name] * 3)
        self.assertEqual([self.cell(table, row, 3) for row in range(3)], ['answered'] * 3)
        at = self.cell(table, 1, 0)
        self.assertRegex(at, r'^\d\d:\d\d:\d\d$')
        window = self.screen.window('Callers')
        summary = [label for label in self.screen.labels(window) if 'since' in label]
        self.assertEqual(len(summary), 1, self.screen.labels(window))
        self.assertRegex(summary[0], r'^3 callers from 1 address since \d\d:\d\d, and 0 '
                                     r'connections that asked nothing$')

        # A click selects bob's row; Ctrl+C puts it on the clipboard, tab-separated.
        self.clipboard.hold('(nothing copied)')
        self.click_control(cells.getAccessibleAt(1, 2), "the cell of bob's request")
        keys('ctrl+c')
        wait_until(lambda: self.clipboard.text() != '(nothing copied)',
                   'Ctrl+C in the Callers window copied nothing')
        self.assertEqual(self.clipboard.text(), f'{at}\t{name}\tbob\tanswered\n')

        # Set beside the main window, it follows a new caller without taking the keyboard, and
        # the main window still takes queries.
        callers = desktop.xwindow('Callers')
        desktop.xdotool('windowmove', '--sync', callers, 0, 600)
        desktop.activate(self.program.window)
        self.assertIn(b'Finger Wumble Server v1.0', harness.finger(b'dave\r\n'))
        wait_until(lambda: self.callers_table().queryTable().nRows == 4,
                   'the Callers window did not show the new caller')
        self.assertEqual(self.cell(self.callers_table(), 3, 2), 'dave')
        self.assertEqual(desktop.active_window(), self.program.window)
        self.finger_peer('enter')
        self.screen.wait_for_status(CLIENT_ENDED)
        self.assertEqual(desktop.xwindow('Callers'), callers)
        self.assertEqual(len(notices.notifications()), 1)


class FindTests(DesktopCase):
    needs_peer = True
    ANSWER = 'one Fox\r\ntwo fox\r\nthree FOX\r\n'

    def selected(self):
        return self.screen.text_of(self.screen.pane_reading())[1]

    def find_result(self):
        """What the find bar says, or None while it is closed."""
        for node in self.screen.nodes(self.screen.window(desktop.MAIN_TITLE)):
            if (node.getRole() == self.screen.role('label') and self.screen.showing(node)
                    and (' of ' in node.name or 'match' in node.name)):
                return node.name
        return None

    def wait_for_selection(self, word, result):
        start = self.ANSWER.index(word)
        wait_until(lambda: self.selected() == (start, start + 3) and self.find_result() == result,
                   lambda: f'selected {self.selected()} ("{self.find_result()}"), '
                           f'not "{word}" at {start} ("{result}")')

    def test_find_bar_steps_through_matches_and_copies_one(self):
        self.start_program()
        self.show_peer_answer(self.ANSWER)
        self.primary.hold('older text')
        self.click_control(self.screen.pane(), 'the output pane')
        keys('ctrl+Home', 'ctrl+f')
        type_text('fox')
        self.wait_for_selection('Fox', '1 of 3')
        self.assertEqual(self.primary.text(), 'older text', 'typing set the primary selection')
        keys('Return')
        self.wait_for_selection('fox', '2 of 3')
        self.assertEqual(self.primary.text(), 'fox')
        keys('F3')
        self.wait_for_selection('FOX', '3 of 3')
        keys('F3')
        self.wait_for_selection('Fox', '1 of 3, went on from the top')
        keys('shift+F3')
        self.wait_for_selection('FOX', '3 of 3, went on from the bottom')
        keys('shift+Return')
        self.wait_for_selection('fox', '2 of 3')

        # Escape closes the bar only; the pane has the focus, and Ctrl+C copies the match.
        keys('Escape')
        wait_until(lambda: self.screen.has_focus(self.screen.pane_reading()),
                   'the pane did not get the focus back from the find bar')
        wait_until(lambda: self.find_result() is None, 'Escape did not close the find bar')
        self.clipboard.hold('(nothing copied)')
        keys('ctrl+c')
        wait_until(lambda: self.clipboard.text() == 'fox',
                   lambda: f'Ctrl+C copied "{self.clipboard.text()}", not the match')

    def test_escape_in_the_bar_leaves_a_running_query(self):
        self.start_program()
        self.click_control(self.screen.pane(), 'the output pane')
        keys('ctrl+f')
        type_text('Finger')
        wait_until(lambda: ' of 3' in (self.find_result() or ''), 'the find bar did not count')
        PEER.hold()
        self.finger_peer('enter')
        PEER.wait_for_queries(1)
        self.screen.wait_for_status(f'Connected to {PEER_HOST}')
        self.click_control(self.screen.find(self.screen.role('text'), 'Find:'), 'the find box')
        keys('Escape')
        wait_until(lambda: self.screen.has_focus(self.screen.pane_reading()),
                   'Escape in the find bar did not give the pane the focus')
        self.assertIsNone(self.find_result(), 'Escape did not close the find bar')
        self.assertEqual(self.screen.status(), f'Connected to {PEER_HOST}')
        # With the focus elsewhere, Escape ends the query as before.
        keys('Escape')
        self.screen.wait_for_status(f'Finger to {PEER_HOST} cancelled')
        PEER.release()

    def test_buttons_step_through_the_matches_by_mouse(self):
        self.start_program()
        self.show_peer_answer(self.ANSWER)
        self.click_control(self.screen.pane(), 'the output pane')
        keys('ctrl+Home', 'ctrl+f')
        type_text('fox')
        self.wait_for_selection('Fox', '1 of 3')
        self.click_control(self.screen.button('Next match'), 'the button "Next match"')
        self.wait_for_selection('fox', '2 of 3')
        # The click left the keys with the find box.
        keys('Return')
        self.wait_for_selection('FOX', '3 of 3')
        self.click_control(self.screen.button('Previous match'), 'the button "Previous match"')
        self.wait_for_selection('fox', '2 of 3')
        self.click_control(self.screen.button('Close the find bar'), 'the button "Close"')
        wait_until(lambda: self.find_result() is None, 'the close button left the bar open')


class StopTests(DesktopCase):
    """Edit, Stop ends a running query as Escape does, and Escape keeps its other meanings."""
    needs_peer = True

    def start_silent_query(self):
        PEER.reset()
        PEER.hold()
        self.finger_peer('enter')
        PEER.wait_for_queries(1)
        self.screen.wait_for_status(f'Connected to {PEER_HOST}')

    def test_stop_from_the_menu_ends_a_silent_query_as_escape_does(self):
        self.start_program()
        self.addCleanup(PEER.release)
        self.start_silent_query()
        keys('Escape')
        cancelled = f'Finger to {PEER_HOST} cancelled'
        self.screen.wait_for_status(cancelled)
        by_key = self.screen.pane_text()

        self.start_silent_query()
        self.choose('Edit', 'Stop')
        self.screen.wait_for_status(cancelled)
        self.assertEqual(self.screen.pane_text(), by_key,
                         'Stop from the menu left the pane otherwise than Escape')

        # With the Edit menu open, Escape goes back a step at a time, as in every menu bar:
        # it closes the menu, then leaves the menu bar, and the query goes on; the next Escape
        # ends it.
        self.start_silent_query()
        keys('alt+e')
        wait_until(lambda: self.screen.menu_open('Edit'), 'Alt+E did not open the Edit menu')
        keys('Escape')
        wait_until(lambda: not self.screen.menu_open('Edit'), 'Escape did not close the menu')
        keys('Escape')
        time.sleep(0.5)
        self.assertEqual(self.screen.status(), f'Connected to {PEER_HOST}',
                         'Escape in the menu bar ended the query')
        keys('Escape')
        self.screen.wait_for_status(cancelled)


class PdfTests(DesktopCase):
    """File, Export as PDF: the pages Print prints, into a file; and the box that says there is
    no printer points there."""

    LINES = [f'{number:03d} a line of the plan' for number in range(1, 151)]

    def pdf_pages(self, path):
        """The lines of each page as pdftotext lays them out, trimmed, empty ones left out."""
        text = subprocess.run(['pdftotext', '-layout', '-enc', 'UTF-8', path, '-'],
                              capture_output=True, check=True, text=True).stdout
        return [[line.strip() for line in page.split('\n') if line.strip()]
                for page in text.split('\f')[:-1]]

    def test_export_writes_every_pane_line_once_under_a_header_on_every_page(self):
        self.need_peer()
        self.start_program()
        self.show_peer_answer(''.join(line + '\r\n' for line in self.LINES))
        path = os.path.join(self.program.home, 'the pane.pdf')
        self.choose('File', 'Export as PDF...')
        dialog = self.wait_for_window('Save As')
        desktop.activate(dialog)
        keys('ctrl+a')
        type_text(path)
        keys('Return')
        wait_until(lambda: os.path.exists(path), f'Export as PDF did not write {path}')
        self.screen.wait_for_status(CLIENT_ENDED)   # the job gave the status line back

        pages = self.pdf_pages(path)
        self.assertGreater(len(pages), 2, '150 lines fit on fewer pages than paper allows')
        body = []
        for number, page in enumerate(pages, 1):
            self.assertEqual(page[0], f'{PEER_HOST} -:- Finger Wumble v1.0 -:- Page {number}')
            body += page[1:]
        self.assertEqual(body, self.LINES)

    def test_the_no_printer_box_names_export_as_pdf(self):
        if subprocess.run(['lpstat', '-e'], capture_output=True, text=True).stdout.strip():
            self.skipTest('this machine has a printer')
        self.start_program()
        self.choose('File', 'Print')
        expected = ('No printer is installed. '
                    'File, Export as PDF... writes the pages to a file instead.')
        wait_until(lambda: any(expected in label for label in self._box_labels()),
                   lambda: f'the box read {self._box_labels()}, not "{expected}"')
        keys('Return')
        wait_until(lambda: not self._box_labels(), 'Enter did not close the box')
        self.screen.wait_for_status(READY_STATUS)

    def _box_labels(self):
        box = self.screen.window('Print Error')
        return self.screen.labels(box) if box else []


class HostileFindTests(DesktopCase):
    """The pane a hostile server fills, and the needle that makes a search comparing at every
    place take minutes: the window answers throughout. Timing is asserted only for an
    uninstrumented build; the sanitizer pass runs the same steps on a smaller pane."""

    needs_peer = True
    TIMED = os.environ.get('FW_TEST_SANITIZED') != '1'
    PANE_BYTES = (64 if TIMED else 8) * 1024 * 1024
    NEEDLE = 'a' * 999 + 'b'
    find_result = FindTests.find_result

    def fill_pane(self, line):
        """Has the peer answer lines of 4,094 characters, as many as the pane's bytes take."""
        PEER.reset((line + '\r\n').encode() * (self.PANE_BYTES // (len(line) + 2)))
        self.finger_peer('enter')
        self.screen.wait_for_status(CLIENT_ENDED, timeout=120)

    def paste_needle(self):
        self.clipboard.hold(self.NEEDLE)
        self.click_control(self.screen.pane(), 'the output pane')
        keys('ctrl+Home', 'ctrl+f', 'ctrl+v')

    def hand_over_seconds(self):
        """How long the window takes to answer a second start's "show" on its socket."""
        started = time.monotonic()
        answer = b''
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as caller:
            caller.settimeout(5 if self.TIMED else 60)
            caller.connect(self.program.socket_path)
            caller.sendall(b'show\n')
            with contextlib.suppress(TimeoutError):
                while not answer.endswith(b'\n'):
                    data = caller.recv(64)
                    if not data:
                        break
                    answer += data
        self.assertEqual(answer, b'ok\n', f'the window did not take the hand-over within '
                                          f'{time.monotonic() - started:.0f} s')
        return time.monotonic() - started

    def caller_seconds(self):
        """How long a caller on port 79 waits for the whole reply."""
        started = time.monotonic()
        self.assertIn(b'Finger Wumble Server', harness.finger(b'bob\r\n'))
        return time.monotonic() - started

    def probe_until_no_match(self, limit):
        """Hands over "show" and fingers the program again and again until the find bar says
        "No match"; gives the longest wait for an answer."""
        deadline = time.monotonic() + (limit if self.TIMED else 300)
        slowest = 0.0
        while True:
            slowest = max(slowest, self.hand_over_seconds(), self.caller_seconds())
            if self.find_result() == 'No match':
                return slowest
            self.assertLess(time.monotonic(), deadline,
                            f'the find bar did not say "No match" within {limit} s')

    def test_a_pasted_hostile_needle_leaves_the_window_answering(self):
        self.start_program()
        self.fill_pane('a' * 4094)
        self.paste_needle()
        slowest = self.probe_until_no_match(15)
        # Enter searches again, from the selection: as hostile, and as free.
        keys('Return')
        slowest = max(slowest, self.probe_until_no_match(15))
        if self.TIMED:
            self.assertLess(slowest, 1.0, f'the window took {slowest:.1f} s to answer')

    def test_sigterm_while_a_hostile_count_runs_ends_the_program(self):
        self.start_program()
        # Each line ends in "b": the needle is found at once, and its count reads the pane.
        self.fill_pane('a' * 4093 + 'b')
        self.paste_needle()
        time.sleep(0.2)
        self.program.process.send_signal(signal.SIGTERM)
        started = time.monotonic()
        status = self.program.wait_for_exit(timeout=120)
        took = time.monotonic() - started
        self.assertEqual(status, 0, 'the program did not end as SIGTERM asks')
        if self.TIMED:
            self.assertLess(took, 2.0, f'the program took {took:.1f} s to end after SIGTERM')


class ShownTextTests(DesktopCase):

    def test_markup_shows_as_typed(self):
        self.need_peer()
        self.start_program()
        type_text('<u>x</u>')
        self.click_button('Short Finger')
        self.screen.wait_for_status('Error trying to connect to <u>x</u>')

        # A path in a message box shows as typed too: Save As into a folder that is not there.
        self.finger_peer('button')
        self.screen.wait_for_status(CLIENT_ENDED)
        missing = os.path.join(self.program.home, '<b>missing</b>')
        self.choose('File', 'Save As...')
        dialog = self.wait_for_window('Save As')
        desktop.activate(dialog)
        keys('ctrl+a')
        type_text(os.path.join(missing, 'log.txt'))
        keys('Return')
        expected = f'The folder "{missing}" does not exist.'
        wait_until(lambda: any(expected in labels for labels in self._box_labels()),
                   lambda: f'the message box read {self._box_labels()}, not "{expected}"')
        keys('Return')
        dialog = self.wait_for_window('Save As')
        keys('Escape')
        wait_until(lambda: not desktop.xwindow('Save As'), 'Esc did not close the file dialog')

    def _box_labels(self):
        box = self.screen.window('Finger Wumble')
        return self.screen.labels(box) if box else []

    def test_save_as_writes_the_pane_through_the_file_dialog(self):
        self.need_peer()
        program, _ = self.start_program()
        self.finger_peer('enter')
        self.screen.wait_for_status(CLIENT_ENDED)
        written = self.save_through_dialog(program, 'File', 'Save As...', 'Save As',
                                           'finger log.txt')
        self.assertTrue(written.startswith(b';'), written)
        self.assertTrue(written.endswith(b'\r\n\r\n' + ANSWER.encode() + b'\r\n\r\n'), written)


class ColourTests(DesktopCase):
    """Setup > Show Colours: an answer's SGR sequences as colours in the pane, or, as before,
    in caret notation."""
    needs_peer = True
    ANSWER = b'\x1b[31mred\x1b[0m \x1b[34mblue\x1b[0m plain\r\n'
    AS_TEXT = '^[[31mred^[[0m ^[[34mblue^[[0m plain\r\n'
    COLOURED = 'red blue plain\r\n'

    def colours_at(self, offset):
        """(foreground, background, start, end) at an offset, as a screen reader hears them."""
        attributes, start, end = self.screen.pane_attributes(offset)
        return attributes.get('fg-color'), attributes.get('bg-color'), start, end

    def finger_and_read(self):
        self.finger_peer('enter')
        self.screen.wait_for_status(CLIENT_ENDED)
        PEER.wait_for_queries(1)
        PEER.reset(self.ANSWER)
        return self.pane_text()

    def test_colours_show_once_switched_on(self):
        self.start_program()
        PEER.reset(self.ANSWER)
        self.assertEqual(self.finger_and_read(), self.AS_TEXT)
        self.assertEqual(self.colours_at(0), ('0,255,0', '0,0,0', 0, len(self.AS_TEXT)))

        self.choose('Setup', 'Show Colours')
        self.assertEqual(self.finger_and_read(), self.COLOURED,
                         'copying the pane took the sequences or lost text')
        self.assertEqual(self.colours_at(1), ('205,0,0', '0,0,0', 0, 3))
        # Blue on black is too dark to read: it shows in the pane's green.
        self.assertEqual(self.colours_at(5), ('0,255,0', '0,0,0', 4, 8))
        self.assertEqual(self.colours_at(10), ('0,255,0', '0,0,0', 8, len(self.COLOURED)))

        # The choice is kept for the next start.
        self.program.stop()
        self.assertEqual(self.program.stored('View', 'Show Colours'), 'true')
        self.program.start()
        self.screen = desktop.Screen(self.program)
        self.screen.wait_for_status(READY_STATUS)
        self.assertEqual(self.finger_and_read(), self.COLOURED)

        # Off again, by the menu's access keys: the next answer shows its escapes.
        keys('alt+s')
        wait_until(lambda: self.screen.menu_open('Setup'), 'Alt+S did not open the Setup menu')
        keys('c')
        wait_until(lambda: not self.screen.menu_open('Setup'), 'C did not choose Show Colours')
        self.assertEqual(self.finger_and_read(), self.AS_TEXT)


class FailureTests(DesktopCase):
    """A query that fails says why in the pane, a link that cannot open says so in a box."""

    # Addresses of the suite's own test network that the system turns away at once.
    NO_NETWORK = '10.79.1.9'     # no route at all: the network is unreachable
    NO_ROUTE = '10.79.2.9'       # a route that says the host cannot be reached

    def test_each_failure_names_its_reason(self):
        self.need_peer()
        harness.ip('route', 'add', 'unreachable', '10.79.2.0/24')
        self.addCleanup(harness.ip, 'route', 'delete', 'unreachable', '10.79.2.0/24')
        self.start_program()
        for host, reason in (('no-such-host.invalid', '[Host name not found]'),
                             (harness.PEER_REFUSING_HOST, '[Connection refused]'),
                             (self.NO_NETWORK, '[Network is unreachable]'),
                             (self.NO_ROUTE, '[No route to host]')):
            self.click_control(self.screen.host_box(), 'the host box')
            keys('ctrl+a')
            type_text(host)
            keys('Return')
            # The status line keeps its words; the pane names the reason on a line of its own.
            self.screen.wait_for_status(f'Error trying to connect to {host}')
            shown = self.pane_text()
            self.assertTrue(('\n' + shown).endswith('\n' + reason + '\r\n'),
                            f'after fingering {host} the pane ends {shown[-80:]!r}, '
                            f'not with the line {reason!r}')

    def test_a_page_nothing_can_open_is_said_with_its_address(self):
        # An opener that finds nothing to open the page with, as xdg-open does without a browser.
        stubs = tempfile.mkdtemp(prefix='fw-opener-', dir=DESK.folder)
        opener = os.path.join(stubs, 'xdg-open')
        with open(opener, 'w', encoding='ascii') as script:
            script.write('#!/bin/sh\necho "$1" > "$(dirname "$0")/asked"\nexit 3\n')
        os.chmod(opener, 0o755)
        self.start_program(environment={'PATH': stubs + os.pathsep + os.environ['PATH']})
        self.choose('Help', 'Help on the Web')
        address = 'https://www.vorpel.example/FingerWumbleHelp.html'
        wait_until(lambda: read_file(os.path.join(stubs, 'asked')) == (address + '\n').encode(),
                   'the opener was not asked for the help page')
        expected = f'No program could open this address:\n\n{address}'
        wait_until(lambda: any(expected in labels for labels in self._box_labels()),
                   lambda: f'the message box read {self._box_labels()}, not {expected!r}')
        keys('Return')
        wait_until(lambda: not self._box_labels(), 'Enter did not close the box')

    def _box_labels(self):
        box = self.screen.window('Finger Wumble')
        return self.screen.labels(box) if box else []


class WindowTests(DesktopCase):

    def test_window_is_centred_by_its_frame(self):
        program, _ = self.start_program()
        designed = (471, 263)   # 7065 by 3945 twips, frame and title bar included

        def geometry():
            return desktop.frame_geometry(program.window)

        def placed():
            x, y, width, height = geometry()
            return (abs(width - designed[0]) <= 1 and abs(height - designed[1]) <= 1
                    and abs(x - (DESK.WIDTH - width) // 2) <= 1
                    and abs(y - (DESK.HEIGHT - height) // 2) <= 1)
        wait_until(placed, lambda: f'the window with its frame stands at {geometry()}, '
                               f'not {designed[0]}x{designed[1]} in the middle of '
                               f'{DESK.WIDTH}x{DESK.HEIGHT}')

    def test_dialogs_are_centred_by_their_frames(self):
        self.start_program()
        for menu, item, title in (('Setup', 'Server', 'Finger Server Setup'),
                                  ('Help', 'About Finger Wumble', 'About....')):
            self.choose(menu, item)
            dialog = self.wait_for_window(title)

            def centred():
                x, y, width, height = desktop.frame_geometry(dialog)
                return (abs(x - (DESK.WIDTH - width) // 2) <= 1
                        and abs(y - (DESK.HEIGHT - height) // 2) <= 1)
            wait_until(centred, lambda: f'the dialog "{title}" with its frame stands at '
                                        f'{desktop.frame_geometry(dialog)}, not in the middle '
                                        f'of {DESK.WIDTH}x{DESK.HEIGHT}')
            keys('Escape')
            wait_until(lambda: not desktop.xwindow(title), f'Esc did not close "{title}"')


class RememberedViewTests(DesktopCase):
    """The pane's text size and the window's size and place come back at the next start."""

    def restart(self, program):
        program.stop()
        program.start()
        screen = desktop.Screen(program)
        screen.wait_for_status(READY_STATUS)
        self.screen = screen
        return screen

    def character_height(self):
        """The height of the pane's first character, as a screen reader measures it."""
        for node in self.screen.nodes(self.screen.window(desktop.MAIN_TITLE)):
            with contextlib.suppress(Exception):
                if (node.getRole() == self.screen.role('text')
                        and node.getState().contains(self.screen.pyatspi.STATE_READ_ONLY)):
                    return node.queryText().getCharacterExtents(
                        0, self.screen.pyatspi.DESKTOP_COORDS)[3]
        return None

    def test_zoom_survives_a_restart(self):
        program, _ = self.start_program()
        designed = self.character_height()
        keys('ctrl+plus', 'ctrl+plus')
        zoomed = wait_until(lambda: (lambda h: h if h > designed else None)(
            self.character_height()), 'Ctrl++ did not make the pane\'s text larger')
        self.restart(program)
        self.assertEqual(self.character_height(), zoomed,
                         'the pane\'s text size did not come back after a restart')
        keys('ctrl+0')
        wait_until(lambda: self.character_height() == designed,
                   'Ctrl+0 did not bring the designed size back')

    def test_a_resized_window_comes_back_where_it_was_left(self):
        program, _ = self.start_program()
        desktop.xdotool('windowsize', '--sync', program.window, 700, 420)
        desktop.xdotool('windowmove', '--sync', program.window, 60, 80)
        left = wait_until(lambda: (lambda g: g if g[2:] != (471, 263) else None)(
            desktop.frame_geometry(program.window)), 'the window could not be resized')
        # Twice, so that a frame added at each start would show as a drift.
        for _ in range(2):
            self.restart(program)
            wait_until(lambda: desktop.frame_geometry(program.window) == left,
                       lambda: f'the window came back at {desktop.frame_geometry(program.window)}'
                               f', not at {left} where it was left')


class LanguageTests(DesktopCase):
    """A German desktop: the window speaks German, and the pane, which is the log, reads as it
    does in English."""

    # Qt reads these itself: no German locale of the C library is needed on the machine.
    GERMAN = {'LANG': 'de_DE.UTF-8', 'LANGUAGE': 'de'}

    def pane_with_a_caller(self):
        """The pane's text, read over AT-SPI, once a caller has been logged in it."""
        self.assertIn(b'Finger Wumble Server v1.0', harness.finger())
        return wait_until(lambda: 'Being fingered by' in (self.screen.pane_text() or '')
                          and self.screen.pane_text(),
                          lambda: f'the pane did not log the caller: {self.screen.pane_text()!r}')

    def saved_log(self, program, file_menu, save_item, dialog_title):
        """The pane saved through File, Save As, without the line that holds the date (it
        follows the regional settings, as it always has)."""
        written = self.save_through_dialog(program, file_menu, save_item, dialog_title,
                                           'saved log.txt')
        return [line for line in written.split(b'\r\n') if not line.startswith(b'; Date')]

    def test_german_window_around_the_same_pane(self):
        english, _ = self.start_program()
        english_menus = self.screen.menu_titles()
        english_pane = self.pane_with_a_caller()
        english_log = self.saved_log(english, 'File', 'Save As...', 'Save As')
        english.stop()   # one running program at a time

        ready = german('FingerWindow', 'Finger Wumble is ready for action!')
        self.start_program(language=self.GERMAN, ready=ready)
        menus = [german('FingerWindow', title) for title in ('&File', '&Edit', '&Setup', '&Help')]
        self.assertEqual(self.screen.menu_titles(), menus)
        self.assertNotEqual(menus, english_menus)
        self.assertEqual(self.screen.status(), ready)
        for caption in ('Sh&ort Finger', 'Long Fi&nger'):
            self.assertIsNotNone(self.screen.button(german('QueryRow', caption)),
                                 f'no German button for "{caption}"')
        self.assertEqual(self.pane_with_a_caller(), english_pane)
        # Qt's own German names the file dialog.
        self.assertEqual(self.saved_log(self.program, menus[0],
                                        german('FingerWindow', 'Save &As...'), 'Speichern unter'),
                         english_log)

        # The German access key opens the German menu.
        key = re.search('&(.)', german_caption('FingerWindow', '&File')).group(1).lower()
        keys('alt+' + key)
        wait_until(lambda: self.screen.menu_open(menus[0]),
                   f'Alt+{key.upper()} did not open the menu "{menus[0]}"')
        keys('Escape', 'Escape')


class NoticeTests(DesktopCase):
    """What a new user reads first: the About box's licence, the setup dialog's buttons."""

    GERMAN = LanguageTests.GERMAN
    NOTICE = ('Free software: you may give it away and change it under the GNU General Public '
              'License, version 3 or later. Provided as it is, without warranty of any kind.')

    def about_labels(self, language=None):
        """The labels of the About box, read over AT-SPI, in English or in German."""
        def english(_, text):
            return re.sub('&(.)', r'\1', text)
        translate = german if language else english
        self.start_program(language=language, ready=translate('FingerWindow', READY_STATUS))
        title = translate('AboutBox', 'About....')
        self.choose(translate('FingerWindow', '&Help'),
                    translate('FingerWindow', '&About Finger Wumble'))
        # Found over AT-SPI: xdotool matches no title outside ASCII.
        labels = wait_until(lambda: self.screen.window(title)
                            and self.screen.labels(self.screen.window(title)),
                            lambda: f'no box "{title}" with labels; windows shown: '
                                    f'{self.screen.window_titles()}')
        keys('Return')
        wait_until(lambda: not self.screen.window(title), f'Enter did not close "{title}"')
        self.program.stop()   # one running program at a time
        return labels

    def test_about_box_names_the_licence_in_english_and_german(self):
        self.assertIn(self.NOTICE, self.about_labels())
        notice = german('AboutBox', self.NOTICE)
        self.assertIn('GNU General Public License', notice)
        self.assertNotEqual(notice, self.NOTICE)
        self.assertIn(notice, self.about_labels(self.GERMAN))

    def test_german_setup_dialog_cancels_with_abbrechen(self):
        self.start_program(language=self.GERMAN, ready=german('FingerWindow', READY_STATUS))
        title = german('FingerServerSetup', 'Finger Server Setup')
        self.choose(german('FingerWindow', '&Setup'), german('FingerWindow', 'Ser&ver'))
        self.wait_for_window(title)
        dialog = wait_until(lambda: self.screen.window(title), f'no dialog "{title}"')
        cancel = wait_until(lambda: self.screen.find(self.screen.role('push_button'),
                                                     'Abbrechen', root=dialog),
                            lambda: 'the dialog has no button "Abbrechen": ' + str(
                                [n.name for n in self.screen.nodes(dialog)
                                 if n.getRole() == self.screen.role('push_button')]))
        ok = self.screen.find(self.screen.role('push_button'), 'OK', root=dialog)
        x, y, width, height = self.screen.extents(dialog)
        cx, cy, cwidth, cheight = self.screen.extents(cancel)
        ox, _, owidth, _ = self.screen.extents(ok)
        # Both buttons whole inside the dialog, Cancel right of OK, the row at the right edge.
        self.assertTrue(x <= ox and ox + owidth < cx and cx + cwidth <= x + width
                        and y <= cy and cy + cheight <= y + height,
                        f'OK at {ox}+{owidth}, Abbrechen at {cx}+{cwidth}, '
                        f'in a dialog at {x}+{width}')
        self.assertLessEqual(x + width - (cx + cwidth), 10, 'the buttons left the right edge')
        self.click_control(cancel, 'the button "Abbrechen"')
        wait_until(lambda: not desktop.xwindow(title), 'Abbrechen did not close the dialog')


class HostHistoryTests(DesktopCase):

    def list_entries(self):
        found = self.screen.find(self.screen.role('list'))
        if not found or not self.screen.showing(found):
            return None
        return [found.getChildAtIndex(i).name for i in range(found.childCount)]

    def test_shift_delete_forgets_a_host_for_good(self):
        hosts = ('a.example', 'b.example', 'c.example')
        program, _ = self.start_program(hosts=hosts)
        keys('alt+Down')
        wait_until(lambda: self.list_entries() == list(hosts),
                   lambda: f'Alt+Down showed {self.list_entries()}, not {hosts}')
        keys('Down', 'shift+Delete')
        wait_until(lambda: self.list_entries() == ['a.example', 'c.example'],
                   lambda: f'after Shift+Delete on b.example the list shows '
                           f'{self.list_entries()}')
        keys('Escape')
        self.assertEqual(self.host_text(), 'a.example', 'the host box lost what it showed')

        program.stop()
        self.assertEqual([program.stored('Setup', f'Host List{slot}') for slot in range(4)],
                         ['a.example', 'c.example', '', ''])
        program.start()
        self.screen = desktop.Screen(program)
        self.screen.wait_for_status(READY_STATUS)
        wait_until(lambda: self.screen.has_focus(self.screen.host_box()),
                   'the host box did not have the focus after the restart')
        keys('alt+Down')
        wait_until(lambda: self.list_entries() == ['a.example', 'c.example'],
                   lambda: f'after a restart the list shows {self.list_entries()}')
        keys('Escape')


class SaveFolderTests(DesktopCase):

    def test_save_as_opens_at_home_then_where_the_last_log_went(self):
        self.need_peer()
        started_in = tempfile.mkdtemp(prefix='fw-started-in-', dir=DESK.folder)
        program, _ = self.start_program(started_in=started_in)
        self.finger_peer('enter')
        self.screen.wait_for_status(CLIENT_ENDED)
        offered = 'Finger Wumble Log.txt'

        # The offered name, taken as it is, lands in the home folder.
        self.choose('File', 'Save As...')
        desktop.activate(self.wait_for_window('Save As'))
        keys('Return')
        at_home = os.path.join(program.home, offered)
        wait_until(lambda: read_file(at_home), f'Save As did not write {at_home}')
        self.assertFalse(os.path.exists(os.path.join(started_in, offered)),
                         'Save As wrote into the folder the program was started from')

        # A log saved elsewhere moves the next dialog there.
        elsewhere = tempfile.mkdtemp(prefix='fw-logs-', dir=DESK.folder)
        self.save_through_dialog(program, 'File', 'Save As...', 'Save As',
                                 os.path.join(elsewhere, 'first.txt'))
        self.choose('File', 'Save As...')
        desktop.activate(self.wait_for_window('Save As'))
        keys('Return')
        wait_until(lambda: read_file(os.path.join(elsewhere, offered)),
                   f'the next Save As did not open in {elsewhere}')


class FittingWindowTests(DesktopCase):
    """A size remembered from a larger screen is made to fit this one, frame and all."""

    def test_a_window_larger_than_the_screen_opens_on_it_whole(self):
        program = desktop.Program(DESK, PROGRAM)
        self.addCleanup(program.stop)
        os.makedirs(os.path.dirname(program.settings_file), exist_ok=True)
        with open(program.settings_file, 'w', encoding='ascii') as settings:
            settings.write('[View]\nLeft=0\nTop=0\nWidth=1900\nHeight=1100\n')
        program.start()
        desktop.Screen(program).wait_for_status(READY_STATUS)

        def whole():
            x, y, width, height = desktop.frame_geometry(program.window)
            return (x >= 0 and y >= 0 and x + width <= DESK.WIDTH and y + height <= DESK.HEIGHT
                    and width >= DESK.WIDTH - 2 and height >= DESK.HEIGHT - 2)
        wait_until(whole, lambda: f'the window with its frame stands at '
                                  f'{desktop.frame_geometry(program.window)}, not filling '
                                  f'{DESK.WIDTH}x{DESK.HEIGHT} from inside')


class StartupNotificationTests(DesktopCase):
    """A launcher shows a busy pointer from a start until the program shows a window, or says
    it shows none; a second start hands its query over and shows none."""

    def test_each_start_ends_its_startup_sequence(self):
        import startupinfo
        messages = startupinfo.StartupMessages(DESK.display)
        self.addCleanup(messages.close)
        program, _ = self.start_program(environment={'DESKTOP_STARTUP_ID': 'first-start_TIME10'})
        wait_until(lambda: 'remove: ID=first-start_TIME10' in messages.read(),
                   lambda: f'the window showed, and the launcher heard {messages.read()}')

        second = dict(program.environment(), DESKTOP_STARTUP_ID='panel-42-desk-link-0_TIME1234')
        handed = subprocess.run([PROGRAM], env=second, cwd=program.home, capture_output=True,
                                text=True, timeout=30)
        self.assertEqual(handed.returncode, 0, handed.stderr)
        wait_until(lambda: 'remove: ID=panel-42-desk-link-0_TIME1234' in messages.read(),
                   lambda: f'the second start ended, and the launcher heard {messages.read()}')


class WrapTests(OpenerCase):
    """Setup > Wrap Long Lines: long lines break at the pane's width, while copying, links and
    Find take the lines as they came."""
    LINE = 'abcdefghij' * 12     # 120 columns
    LINK = 'https://example.org/' + 'plan' * 20 + '.txt'
    FOUND = (0, 100, 0)          # the ground of a match of the find bar

    def box(self, offset):
        """(x, y, width, height) of a character of the pane on the screen."""
        text = self.screen.pane_reading().queryText()
        return tuple(text.getCharacterExtents(offset, self.screen.pyatspi.DESKTOP_COORDS))

    def left_edge(self, offset):
        x, y, _, height = self.box(offset)
        return x + 1, y + height // 2

    def row_width(self, start):
        """How many characters of the line that starts at an offset its first row holds."""
        top = self.box(start)[1]
        return next(column for column in range(1, 200) if self.box(start + column)[1] > top)

    def test_long_lines_wrap_and_keep_their_text(self):
        self.start_with_opener()
        self.choose('Setup', 'Wrap Long Lines')
        link_start = len(self.LINE) + 2 + len('see ')
        self.show_peer_answer(f'{self.LINE}\r\nsee {self.LINK}\r\n')
        # Column 60 stands on a lower row than column 1.
        self.assertGreater(self.box(59)[1], self.box(0)[1], 'the 120-column line did not wrap')
        columns = self.row_width(0)
        self.assertLess(columns, 60)

        # A drag from the line's start past the end of its last row selects the line, and Ctrl+C
        # copies it as it came.
        self.clipboard.hold('(nothing copied)')
        _, last_y, _, _ = self.box(len(self.LINE) - 1)
        x, _, width, _ = self.screen.extents(self.screen.pane())
        drag(self.left_edge(0), (x + width - 30, last_y + 5))
        keys('ctrl+c')
        wait_until(lambda: self.clipboard.text() == self.LINE,
                   lambda: f'the drag across the wrap copied {self.clipboard.text()!r}')

        # The link on its lower row opens as the whole link.
        row_start = link_start - len('see ')
        lower = row_start + self.row_width(row_start)
        click(*self.screen.character_centre(lower + 2))
        wait_until(lambda: self.opened() == [self.LINK],
                   lambda: f'the wrapped link opened {self.opened()}, not the whole link')

        # Find marks a match that wraps on both its rows.
        filler = 'z' * (columns - 10)
        answer = f'needle {filler}needle{"z" * 20}\r\n'
        self.show_peer_answer(answer)
        second = answer.index('needle', 1)
        self.assertGreater(self.box(second + 5)[1], self.box(second)[1],
                           'the second match does not wrap')
        self.click_control(self.screen.pane(), 'the output pane')
        keys('ctrl+Home', 'ctrl+f')
        type_text('needle')
        wait_until(lambda: self.screen.text_of(self.screen.pane_reading())[1] == (0, 6),
                   'Find did not select the first match')

        def grounded(offset):
            x, y, width, _ = self.box(offset)
            return desktop.screen_pixel(x + width // 2, y) == self.FOUND
        for offset in (second, second + 2, second + 3, second + 5):
            wait_until(lambda: grounded(offset),
                       lambda: f'character {offset} of the match across the wrap is not marked')
        self.assertFalse(grounded(second - 1))

        # By the menu's access keys: off, the line is one row again; on, and kept for the next
        # start.
        keys('Escape')
        for wrapped in (False, True):
            keys('alt+s')
            wait_until(lambda: self.screen.menu_open('Setup'), 'Alt+S did not open the Setup menu')
            keys('w')
            wait_until(lambda: (self.box(second + 5)[1] > self.box(second)[1]) == wrapped,
                       f'Alt+S, W did not turn wrapping {"on" if wrapped else "off"}')
        self.program.stop()
        self.assertEqual(self.program.stored('View', 'Wrap Long Lines'), 'true')


class BackForwardTests(DesktopCase):
    """Edit > Back and Forward through this session's answers."""
    needs_peer = True
    ANSWERS = ('Login: first\r\n', 'Login: second\r\n', 'Login: third\r\n')

    def answer_label(self):
        bar = self.screen.find(self.screen.role('status_bar'))
        for node in self.screen.nodes(bar):
            with contextlib.suppress(Exception):
                if (node.getRole() == self.screen.role('label') and self.screen.showing(node)
                        and node.name.startswith('Answer ')):
                    return node.name
        return None

    def answer(self, text):
        """Fingers the peer for an answer, the pointer moved off the host box first: xdotool's
        --sync waits for the pointer to move, and a click where it rests would wait long."""
        desktop.xdotool('mousemove', '--sync', 1, 1 + len(text) % 5)
        self.show_peer_answer(text)

    def shows(self, start, label):
        wait_until(lambda: (self.screen.pane_text() or '').startswith(start)
                   and self.answer_label() == label,
                   lambda: f'the pane reads {self.screen.pane_text()!r} and the label '
                           f'{self.answer_label()!r}, not {start!r} and {label!r}')

    def test_back_and_forward_show_the_answers_kept(self):
        self.start_program()
        first, second, third = self.ANSWERS
        self.answer(first)
        # A caller between the first query and the second goes with the first answer.
        self.assertIn(b'Finger Wumble Server v1.0', harness.finger())
        wait_until(lambda: 'Being fingered by' in (self.screen.pane_text() or ''),
                   'the caller was not logged')
        self.answer(second)
        self.answer(third)
        self.assertIsNone(self.answer_label())

        self.click_control(self.screen.pane(), 'the output pane')
        keys('alt+Left', 'alt+Left')
        self.shows(first + 'Being fingered by', 'Answer 2 of 4')
        self.assertEqual(self.host_text(), PEER_HOST)
        keys('alt+Right')
        self.shows(second, 'Answer 3 of 4')
        x, y = self.screen.centre(self.screen.pane())
        click(x - 20, y + 10, button=8)
        self.shows(first, 'Answer 2 of 4')
        click(x + 20, y + 10, button=9)
        self.shows(second, 'Answer 3 of 4')

        # A query from here drops the third answer.
        PEER.reset(b'Login: fourth\r\n')
        desktop.xdotool('mousemove', '--sync', 1, 1)
        self.click_control(self.screen.host_box(), 'the host box')
        keys('Return')
        self.screen.wait_for_status(CLIENT_ENDED)
        wait_until(lambda: self.screen.pane_text() == 'Login: fourth\r\n',
                   'the new query was not shown')
        self.assertIsNone(self.answer_label())
        # Back once by the Edit menu's mouse, once by its access key, once by Alt+Left: the
        # second answer, the first, the start-up lines; the third is gone.
        self.choose('Edit', 'Back')
        self.shows(second, 'Answer 3 of 4')
        keys('alt+e')
        wait_until(lambda: self.screen.menu_open('Edit'), 'Alt+E did not open the Edit menu')
        keys('b')
        self.shows(first, 'Answer 2 of 4')
        self.click_control(self.screen.pane(), 'the output pane')
        keys('alt+Left')
        self.shows(f'Local Address: {OUR_ADDRESS}', 'Answer 1 of 4')


def main():
    global PROGRAM
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--program', required=True, help='the finger-wumble binary')
    options, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(options.program)
    harness.require(desktop.TOOLS, desktop.MODULES)
    harness.run_in_private_network([os.path.abspath(__file__), *sys.argv[1:]])
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == '__main__':
    main()
