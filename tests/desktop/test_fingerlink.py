#!/usr/bin/python3
"""A finger:// link opened with xdg-open reaches the installed program, as from a browser.

Installs the build into a temporary prefix, makes it the handler of x-scheme-handler/finger
the way the README says, and opens links with Debian's xdg-open on a virtual display.

Usage: test_fingerlink.py BUILD-FOLDER
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BUILD = None


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children", encoding="ascii") as listing:
            return [int(child) for child in listing.read().split()]
    except OSError:
        return []


class FingerLinks(unittest.TestCase):
    def setUp(self):
        for tool in ("xdg-open", "xdg-mime", "update-desktop-database", "cmake"):
            if shutil.which(tool) is None:
                self.skipTest(f"{tool} is missing (Debian packages xdg-utils, "
                              "desktop-file-utils, cmake)")
        self.display = harness.VirtualDisplay()
        self.prefix = os.path.join(tempfile.mkdtemp(prefix="fw-prefix-"), "usr")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", self.prefix],
                       check=True, capture_output=True)
        binary = os.path.join(self.prefix, "bin", "finger-wumble")
        self.sandbox = harness.Sandbox(binary, display=self.display.name)
        share = os.path.join(self.prefix, "share")
        self.sandbox.env.update({
            "PATH": os.path.join(self.prefix, "bin") + os.pathsep + os.environ["PATH"],
            "XDG_DATA_DIRS": share,
            "XDG_CONFIG_DIRS": os.path.join(self.sandbox.folder, "etc-xdg"),
            "XDG_CURRENT_DESKTOP": "X-Generic",
        })
        self.peer = harness.echoing_peer()
        self.openers = []

    def tearDown(self):
        # The program the first xdg-open started is its child: end it the way a logout would.
        for opener in self.openers:
            for child in children(opener.pid):
                os.kill(child, signal.SIGTERM)
            try:
                opener.wait(timeout=60)
            except subprocess.TimeoutExpired:
                opener.kill()
                opener.wait()
            opener.stderr.close()
        self.sandbox.close()
        self.peer.stop()
        self.display.close()
        shutil.rmtree(os.path.dirname(self.prefix), ignore_errors=True)

    def xdg(self, *command):
        return subprocess.run(list(command), env=self.sandbox.environment(), capture_output=True,
                              text=True, timeout=60)

    def open_link(self, url):
        # The program xdg-open starts needs the environment the sandbox gives its own starts.
        opener = subprocess.Popen(["xdg-open", url], env=self.sandbox.environment(),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.openers.append(opener)
        return opener

    def test_installed_entry_handles_finger_links(self):
        # The install refreshed the applications folder's cache: the entry is found at once.
        cache = os.path.join(self.prefix, "share", "applications", "mimeinfo.cache")
        with open(cache, encoding="utf-8") as entries:
            self.assertIn("x-scheme-handler/finger=finger-wumble.desktop", entries.read())
        self.assertEqual(self.xdg("xdg-mime", "default", "finger-wumble.desktop",
                                  "x-scheme-handler/finger").returncode, 0)
        self.assertEqual(self.xdg("xdg-mime", "query", "default",
                                  "x-scheme-handler/finger").stdout.strip(),
                         "finger-wumble.desktop")

        # The first link starts the program, which runs the query after its start-up...
        first = self.open_link("finger://127.0.0.2/bob")
        harness.wait_until(lambda: self.peer.received() == [b"bob\r\n"],
                           lambda: f"the peer got {self.peer.received()}", 30)
        self.assertIsNone(first.poll(), "xdg-open waits while the program it started runs")

        # ...and a second link goes to the same window; its xdg-open ends at once.
        second = self.open_link("finger://alice@127.0.0.2")
        self.assertEqual(second.wait(timeout=60), 0, second.stderr.read())
        harness.wait_until(lambda: len(self.peer.received()) == 2,
                           lambda: f"the peer got {self.peer.received()}", 30)
        self.assertEqual(self.peer.received()[1], b"alice\r\n")
        self.assertIsNone(first.poll())


if __name__ == "__main__":
    harness.run_suite(__doc__, globals(), "BUILD")
