#!/usr/bin/python3
"""Hostile callers against the real program's finger server: one address cannot keep another
waiting, and a resolver that never answers holds neither the replies, nor the program's own
queries, nor its exit.

Runs as root in private network and mount namespaces of its own: the program holds port 79
there, several loopback addresses stand for several hosts, and /etc/resolv.conf and /etc/hosts
are replaced by the test's own. Timing is asserted only for an uninstrumented build
(FW_TEST_SANITIZED unset); the sanitizer pass runs the same steps for correctness.

Usage: test_hostile.py PATH-TO-finger-wumble
"""

import ipaddress
import os
import selectors
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BINARY = None
TIMED = os.environ.get("FW_TEST_SANITIZED") != "1"
HOSTS_NAME = "plans.example"


def connect_from(source, port=79):
    """A non-blocking connection to the program's server from a loopback source address."""
    caller = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    caller.setblocking(False)
    caller.bind((source, 0))
    caller.connect_ex(("127.0.0.1", port))
    return caller


def finger_from(source, timeout=10.0):
    """One request from source; returns (seconds to the whole reply, the reply)."""
    started = time.monotonic()
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as caller:
        caller.settimeout(timeout)
        caller.bind((source, 0))
        caller.connect(("127.0.0.1", 79))
        caller.sendall(b"bob\r\n")
        reply = b""
        while True:
            data = caller.recv(4096)
            if not data:
                return time.monotonic() - started, reply
            reply += data


def _address(field):
    """The address of an "address:port" field of /proc/net/tcp or tcp6: hexadecimal, in 32-bit
    words in the machine's byte order; a v4-mapped IPv6 address as its IPv4 form."""
    digits = field.rsplit(":", 1)[0]
    raw = b"".join(bytes.fromhex(digits[i:i + 8])[::-1] for i in range(0, len(digits), 8))
    address = ipaddress.ip_address(raw)
    return str(getattr(address, "ipv4_mapped", None) or address)


def held_at_port_79(source):
    """From the system's tables of this network namespace: the connections that wait in the
    accept queue of the listener on port 79, and the connections from source that have reached
    port 79 (taken by the program, or in that queue)."""
    queued, held = 0, 0
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as rows:
            next(rows)
            for row in rows:
                fields = row.split()
                local, remote, state = fields[1], fields[2], fields[3]
                if int(local.rsplit(":", 1)[1], 16) != 79:
                    continue
                if state == "0A":  # listening: its receive queue is the accept queue
                    queued += int(fields[4].split(":")[1], 16)
                elif state == "01" and _address(remote) == source:  # established
                    held += 1
    return queued, held


class Callers:
    """Non-blocking callers of the program's server on one selector. A caller that makes a
    request sends its line once it may write; each reads until the server closes, and is then
    handed to `ended` with its state (its keywords, "got": the bytes of its reply)."""

    def __init__(self, ended):
        self.selector = selectors.DefaultSelector()
        self.ended = ended

    def open(self, source, request=True, **state):
        caller = connect_from(source)
        events = selectors.EVENT_READ | (selectors.EVENT_WRITE if request else 0)
        self.selector.register(caller, events, dict(state, sent=False, got=0))

    def step(self, timeout=0.1):
        for key, mask in self.selector.select(timeout=timeout):
            caller, state = key.fileobj, key.data
            if mask & selectors.EVENT_WRITE and not state["sent"]:
                try:
                    caller.send(b"\r\n")
                except OSError:
                    pass
                state["sent"] = True
                self.selector.modify(caller, selectors.EVENT_READ, state)
                continue
            try:
                data = caller.recv(4096)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if data:
                state["got"] += len(data)
                continue
            self.selector.unregister(caller)
            caller.close()
            self.ended(state)

    def close(self):
        for key in list(self.selector.get_map().values()):
            key.fileobj.close()
        self.selector.close()


class Crowd(threading.Thread):
    """Host A: idle connections it keeps open (a new one for each the server closes) and
    connections that flood the server with complete requests, on one selector."""

    def __init__(self, source, idle, flooding):
        super().__init__(daemon=True)
        self.source, self.idle, self.flooding = source, idle, flooding
        self.callers = Callers(self._ended)
        self.stopping = threading.Event()
        self.answered = 0
        self.opened = 0

    def _open(self, flood):
        try:
            self.callers.open(self.source, request=flood, flood=flood)
        except OSError:
            return
        self.opened += 1

    def _ended(self, state):
        if state["flood"] and state["got"]:
            self.answered += 1
        self._open(state["flood"])

    def run(self):
        for _ in range(self.idle):
            self._open(False)
        for _ in range(self.flooding):
            self._open(True)
        while not self.stopping.is_set():
            self.callers.step()
        self.callers.close()

    def stop(self):
        self.stopping.set()
        self.join(timeout=20)


class ProgramCase(unittest.TestCase):
    def setUp(self):
        self.sandbox = harness.Sandbox(BINARY)
        self.program = self.sandbox.start()
        harness.wait_until(self._server_answers, lambda: "the program's server never "
                           "answered: " + harness.describe(self.program), 30)

    def tearDown(self):
        self.sandbox.close()

    def _server_answers(self):
        try:
            return harness.finger(timeout=2) != b""
        except OSError:
            return False


class FairnessTests(ProgramCase):
    def test_a_crowd_from_one_address_does_not_keep_another_waiting(self):
        crowd = Crowd("127.0.0.2", idle=1000, flooding=20)
        crowd.start()
        try:
            harness.wait_until(lambda: crowd.opened >= 1020,
                               lambda: f"host A opened only {crowd.opened} connections", 30)
            # Every slot is taken and the rest wait: the program has taken host A's idle
            # connections, and none waits for it in the system's accept queue.
            def every_slot_taken():
                queued, held = held_at_port_79("127.0.0.2")
                return queued == 0 and held >= crowd.idle

            harness.wait_until(every_slot_taken, lambda: "the program took only (queued, held) "
                               f"{held_at_port_79('127.0.0.2')} of host A's connections", 30)
            times = []
            for _ in range(30):
                seconds, reply = finger_from("127.0.0.3")
                self.assertIn(b"Finger Wumble Server", reply)
                times.append(seconds)
        finally:
            crowd.stop()
        print(f"host B: median {statistics.median(times) * 1000:.1f} ms, "
              f"worst {max(times) * 1000:.1f} ms; host A answered {crowd.answered}",
              file=sys.stderr)
        if TIMED:
            self.assertLess(max(times), 1.0, f"answer times of host B: {times}")
        self.assertIsNone(self.program.poll(), "the program ended")


class SilentResolver(threading.Thread):
    """A name server on 127.0.0.1:53 that reads every question and answers none."""

    def __init__(self):
        super().__init__(daemon=True)
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 53))
        self.questions = 0

    def run(self):
        while True:
            try:
                self.socket.recv(4096)
            except OSError:
                return
            self.questions += 1


class SilentResolverTests(unittest.TestCase):
    """Callers from ever-new addresses, whose reverse lookups never end."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="fw-resolver-")
        resolv = os.path.join(self.folder, "resolv.conf")
        with open(resolv, "w") as out:
            out.write("nameserver 127.0.0.1\noptions timeout:5 attempts:2\n")
        hosts = os.path.join(self.folder, "hosts")
        with open(hosts, "w") as out:
            out.write(f"127.0.0.1 localhost\n127.0.0.254 {HOSTS_NAME}\n")
        for replacement, target in ((resolv, "/etc/resolv.conf"), (hosts, "/etc/hosts")):
            subprocess.run(["mount", "--bind", replacement, target], check=True)
        self.resolver = SilentResolver()
        self.resolver.start()
        self.sandbox = harness.Sandbox(BINARY)

    def tearDown(self):
        self.sandbox.close()
        for target in ("/etc/hosts", "/etc/resolv.conf"):
            subprocess.run(["umount", target], check=False)
        self.resolver.socket.close()

    def test_replies_queries_and_exit_do_not_wait_for_the_resolver(self):
        program = self.sandbox.start_running_copy()
        latencies = flood_from_new_addresses(seconds=20, at_once=64)
        self.assertGreater(self.resolver.questions, 0, "no reverse lookup reached the resolver")

        # The program's own query for a name from /etc/hosts: its lookup does not wait behind
        # the callers' ones. The name leads to 127.0.0.254, where the program's own server
        # answers; the connection shows there as a caller.
        started = time.monotonic()
        handed = self.sandbox.run(f"bob@{HOSTS_NAME}")
        self.assertEqual(handed.returncode, 0, handed.stderr.decode(errors="replace"))
        connected = harness.first_true_within(lambda: connection_to("127.0.0.254"),
                                              timeout=10, interval=0.005)
        waited = time.monotonic() - started

        started = time.monotonic()
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end within 60 s of SIGTERM")
        ended = time.monotonic() - started

        medians = [statistics.median(window) * 1000 if window else None for window in latencies]
        print(f"reply medians per 5 s window: {medians} ms; the query connected after "
              f"{waited:.2f} s; exit {ended:.2f} s after SIGTERM; "
              f"{self.resolver.questions} questions to the resolver", file=sys.stderr)
        # Lookups still in the resolver are abandoned, not awaited; the sanitizer build's leak
        # check at exit sees their work as reachable from the running threads.
        self.assertEqual(program.returncode, 0, harness.describe(program))
        self.assertTrue(connected, "the program's own query never connected")
        self.assertTrue(all(window for window in latencies), f"a window without replies: {medians}")
        if TIMED:
            self.assertTrue(all(median < 50 for median in medians), f"medians: {medians} ms")
            self.assertLess(waited, 2.0)
            self.assertLess(ended, 5.0)


def connection_to(address):
    """Whether a TCP connection to address:79 is, or was a moment ago, under way."""
    listing = subprocess.run(["ss", "-Htan", "dst", address], capture_output=True, text=True)
    return bool(listing.stdout.strip())


def flood_from_new_addresses(seconds, at_once):
    """Requests from ever-new loopback addresses, at_once of them at a time, for that long.
    Returns the reply times of each 5 s window."""
    windows = [[] for _ in range(int(seconds // 5))]
    started = time.monotonic()
    next_address = [0]

    def open_one():
        next_address[0] += 1
        number = next_address[0]
        source = f"127.{(number >> 16) & 255}.{(number >> 8) & 255}.{number & 255 or 1}"
        callers.open(source, started=time.monotonic())

    def ended(state):
        now = time.monotonic()
        window = int((now - started) // 5)
        if state["got"] and window < len(windows):
            windows[window].append(now - state["started"])
        open_one()

    callers = Callers(ended)
    for _ in range(at_once):
        open_one()
    while time.monotonic() - started < seconds:
        callers.step()
    callers.close()
    return windows


if __name__ == "__main__":
    harness.run_suite(__doc__, globals(), "BINARY", mount=True)
