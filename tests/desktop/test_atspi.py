#!/usr/bin/python3
"""A screen reader's view of the output pane, through the real AT-SPI bus.

Runs the program on a virtual display with a session bus of its own and reads the pane with
pyatspi, as Orca would: the start-up lines, a line at an offset, and the answer of a query as
it arrives (object:text-changed:insert).

Usage: test_atspi.py PATH-TO-finger-wumble
"""

import json
import os
import queue
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BINARY = None
# The longest a case waits for the reader to say what it waits for.
READER_SILENCE = 60.0

# The reader: waits for the program on the accessibility bus, reads its pane, then reports the
# text inserted into the pane until it is stopped. One JSON object per line.
READER = r"""
import json, sys
import pyatspi
from gi.repository import GLib

def say(**what):
    print(json.dumps(what), flush=True)

def find(accessible, depth=0):
    if accessible is None or depth > 12:
        return None
    try:
        if accessible.getRole() == pyatspi.ROLE_TEXT and accessible.name == "Output":
            return accessible
        children = list(accessible)
    except Exception:
        return None
    for child in children:
        found = find(child, depth + 1)
        if found is not None:
            return found
    return None

def inserted(event):
    if event.source is not None and event.source.name == "Output":
        text = event.source.queryText()
        say(inserted=event.any_data, at=event.detail1, length=event.detail2,
            now=text.getText(0, -1))

pyatspi.Registry.registerEventListener(inserted, "object:text-changed:insert")
say(listening=True)

def look():
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == "Finger Wumble":
            pane = find(application)
            if pane is not None:
                text = pane.queryText()
                line = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)
                say(role=pane.getRoleName(), count=text.characterCount,
                    text=text.getText(0, -1), first_line=line[0],
                    read_only=pane.getState().contains(pyatspi.STATE_READ_ONLY))
                return False
    return True

GLib.timeout_add(200, look)
GLib.timeout_add(90000, lambda: pyatspi.Registry.stop())
pyatspi.Registry.start()
"""


class ScreenReader(unittest.TestCase):
    def setUp(self):
        try:
            import pyatspi  # noqa: F401
        except ImportError:
            self.skipTest("python3-pyatspi is missing")
        if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
            self.skipTest("at-spi2-core is missing")
        self.display = harness.VirtualDisplay()
        self.sandbox = harness.Sandbox(BINARY, display=self.display.name)
        self.sandbox.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.peer = harness.echoing_peer()
        self.reader = subprocess.Popen(["/usr/bin/python3", "-c", READER], env=self.sandbox.env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True)
        self.said = []
        # A thread of its own reads the reader's lines, so that a wait for them has a
        # deadline even when the reader hangs without ending.
        self.lines = queue.Queue()
        self.pump = threading.Thread(target=self._pump, daemon=True)
        self.pump.start()

    def _pump(self):
        for line in self.reader.stdout:
            self.lines.put(line)
        self.lines.put(None)

    def tearDown(self):
        self.reader.kill()
        self.reader.wait()
        self.pump.join(timeout=10)
        self.reader.stdout.close()
        self.reader.stderr.close()
        self.sandbox.close()
        self.peer.stop()
        self.display.close()

    def next_said(self, deadline, awaited):
        try:
            line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            self.fail(f'the reader did not say "{awaited}" within {READER_SILENCE:.0f} s; '
                      f"it said: {self.said}")
        if not line:
            self.fail("the reader ended: " + self.reader.stderr.read())
        self.said.append(json.loads(line))
        return self.said[-1]

    def wait_said(self, key):
        deadline = time.monotonic() + READER_SILENCE
        while True:
            what = self.next_said(deadline, key)
            if key in what:
                return what

    def test_reader_reads_the_pane_and_hears_answers(self):
        self.wait_said("listening")
        program = self.sandbox.start_running_copy()

        pane = self.wait_said("text")
        self.assertEqual(pane["role"], "text")
        self.assertTrue(pane["read_only"])
        self.assertTrue(pane["first_line"].startswith("Local Address: "), pane)
        self.assertTrue(pane["first_line"].endswith("\r\n"), pane)
        self.assertIn("\r\nFinger Client Ready!\r\n", pane["text"])
        self.assertEqual(pane["count"], len(pane["text"]))

        # A query handed over by a second start clears the pane, and the reader hears the
        # answer arrive.
        self.assertEqual(self.sandbox.run("bob@127.0.0.2").returncode, 0)
        while True:
            what = self.wait_said("inserted")
            if "Login: bob" in what["inserted"]:
                break
        self.assertEqual(what["at"], 0)
        self.assertEqual(what["length"], len(what["inserted"]))
        self.assertEqual(what["now"], "Login: bob\r\n")
        self.assertEqual(self.peer.received(), [b"bob\r\n"])

        # With a reader attached the program still ends cleanly.
        program.terminate()
        self.assertEqual(program.wait(timeout=60), 0, harness.describe(program))


if __name__ == "__main__":
    harness.run_suite(__doc__, globals(), "BINARY", session_bus=True)
