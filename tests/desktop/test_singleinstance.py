#!/usr/bin/python3
"""One running program: a second start hands its query to the window that runs, and ends.

Usage: test_singleinstance.py PATH-TO-finger-wumble
"""

import os
import signal
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BINARY = None


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.sandbox = harness.Sandbox(BINARY)

    def tearDown(self):
        self.sandbox.close()

    def test_bad_query_is_refused_before_any_window(self):
        for query in [["bob@"], ["finger://h:65536/bob"], ["bob@h:79x"], ["finger://h/a%0Ab"],
                      ["a" * 66000 + "@127.0.0.1"], ["\u00f6" * 35000],
                      ["finger://h/bob#top"], ["--", "--help"]]:
            result = self.sandbox.run(*query)
            self.assertEqual(result.returncode, 2, query[-1][:100])
            self.assertIn(b"finger-wumble: ", result.stderr)
            self.assertIn(b"--help", result.stderr)
            self.assertEqual(result.stdout, b"")
            # It went no further: it neither became the running copy nor looked for one.
            self.assertEqual(os.listdir(self.sandbox.runtime), [])

    def test_refused_query_reaches_the_terminal_in_caret_notation(self):
        result = self.sandbox.run("a\x1b]0;TITLE\a\x1b[2Jb@host")
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b'"a^[]0;TITLE^G^[[2Jb@host"', result.stderr)
        self.assertNotIn(b"\x1b", result.stderr)
        self.assertNotIn(b"\a", result.stderr)

    def test_help_and_version(self):
        result = self.sandbox.run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"[QUERY]", result.stdout)
        self.assertIn(b"finger://", result.stdout)
        result = self.sandbox.run("--version")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b"Finger Wumble 1.0\n")

    def test_terminal_answers_need_no_display(self):
        # Over ssh or in a script there is no display: help, version and a refusal still come.
        for variable in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.sandbox.env.pop(variable, None)
        result = self.sandbox.run("--help")
        self.assertEqual((result.returncode, b"[QUERY]" in result.stdout), (0, True),
                         result.stderr)
        result = self.sandbox.run("--version")
        self.assertEqual((result.returncode, result.stdout), (0, b"Finger Wumble 1.0\n"),
                         result.stderr)
        result = self.sandbox.run("bob@")
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b"names no host", result.stderr)


class OneRunningProgram(unittest.TestCase):
    def setUp(self):
        self.sandbox = harness.Sandbox(BINARY)
        self.peer = None

    def tearDown(self):
        self.sandbox.close()
        if self.peer:
            self.peer.stop()

    def assert_hands_over(self, *arguments):
        second = self.sandbox.start(*arguments)
        try:
            second.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.fail("the second start did not end")
        self.assertEqual(second.returncode, 0, harness.describe(second))

    def test_second_start_runs_its_query_in_the_first_window(self):
        self.peer = harness.echoing_peer()
        first = self.sandbox.start_running_copy()

        self.assert_hands_over("bob@127.0.0.2")
        harness.wait_until(lambda: self.peer.received() == [b"bob\r\n"],
                           lambda: f"the peer got {self.peer.received()}", 30)
        self.assert_hands_over("finger://127.0.0.2//W%20alice")
        harness.wait_until(lambda: len(self.peer.received()) == 2,
                           lambda: f"the peer got {self.peer.received()}", 30)
        self.assertEqual(self.peer.received()[1], b"/w alice\r\n")
        # A start without a query only brings the window forward.
        self.assert_hands_over()
        self.assertIsNone(first.poll())
        self.assertEqual(len(self.peer.received()), 2)

    def test_full_queue_refuses_further_queries(self):
        # A server that takes the connection and never answers keeps the first query running.
        silent = socket.create_server(("127.0.0.3", 79))
        self.addCleanup(silent.close)
        self.sandbox.start_running_copy()
        self.assert_hands_over("hung@127.0.0.3")
        for n in range(32):
            self.assert_hands_over(f"user{n}@127.0.0.3")

        result = self.sandbox.run("one-more@127.0.0.3")
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"refused", result.stderr)
        self.assertIn(b"32 queries are waiting", result.stderr)
        # Bringing the window forward is still taken.
        self.assert_hands_over()

    def test_only_the_first_serves_port_79(self):
        first = self.sandbox.start_running_copy()
        harness.wait_until(self._answers_on_port_79, "nothing answered on port 79", 30)
        self.assert_hands_over()
        self.assertIsNone(first.poll())
        self.assertIn(b"Finger Wumble", harness.finger())

    def _answers_on_port_79(self):
        try:
            return harness.finger() != b""
        except OSError:
            return False

    def test_crashed_copy_does_not_block_the_next_start(self):
        first = self.sandbox.start_running_copy()
        first.send_signal(signal.SIGKILL)
        first.wait()
        self.assertTrue(os.path.exists(self.sandbox.socket_path))   # left behind

        self.peer = harness.echoing_peer()
        second = self.sandbox.start("bob@127.0.0.2")
        harness.wait_until(lambda: self.peer.received() == [b"bob\r\n"],
                           lambda: f"the peer got {self.peer.received()}", 30)
        self.assertIsNone(second.poll(), "the next start should be the running copy now")
        self.assert_hands_over("carol@127.0.0.2")
        harness.wait_until(lambda: len(self.peer.received()) == 2,
                           lambda: f"the peer got {self.peer.received()}", 30)

    def test_copies_started_together_make_one_window(self):
        self.peer = harness.echoing_peer()
        users = [f"user{n}" for n in range(4)]
        processes = [self.sandbox.start(f"{user}@127.0.0.2") for user in users]

        # Every query runs, one after the other, in the one window that stays.
        expected = sorted(f"{user}\r\n".encode() for user in users)
        harness.wait_until(lambda: sorted(self.peer.received()) == expected,
                           lambda: f"the peer got {self.peer.received()}", 90)
        harness.wait_until(lambda: sum(p.poll() is None for p in processes) == 1,
                           lambda: f"{sum(p.poll() is None for p in processes)} copies run", 60)
        for process in processes:
            if process.poll() is not None:
                self.assertEqual(process.returncode, 0, harness.describe(process))

    def test_program_that_ended_leaves_the_place_free(self):
        first = self.sandbox.start_running_copy()
        first.terminate()
        self.assertEqual(first.wait(timeout=60), 0)
        self.assertFalse(os.path.exists(self.sandbox.socket_path))
        self.sandbox.start_running_copy()


if __name__ == "__main__":
    harness.run_suite(__doc__, globals(), "BINARY")
