"""A small harness for tests that run the real finger-wumble program as processes.

The program listens on port 79, so these tests run in a private network namespace of their
own (unshare -n), where port 79 is theirs alone and a loopback finger peer on 127.0.0.2:79
sees the query lines the program sends. Settings and the runtime folder live in a temporary
folder; nothing of the user's own is touched. A test that cannot have its namespace (not
root, no unshare) exits with SKIP, which CTest reports as skipped.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
NAMESPACE_MARK = "FW_TEST_IN_NAMESPACE"


def english_locale(environment):
    """The environment with its locale set to English (C.UTF-8) and nothing else of the
    developer's own: what the program shows must not change with their language. Qt reads
    LANGUAGE even where LC_ALL is C, so it goes too."""
    pinned = {key: value for key, value in environment.items()
              if not key.startswith("LC_") and key not in ("LANG", "LANGUAGE")}
    pinned.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
    return pinned


def skip(reason):
    print(f"SKIP: {reason}", flush=True)
    sys.exit(SKIP)


def finger(query=b"\r\n", host="127.0.0.1", port=79, timeout=20.0):
    """Calls a finger server as Debian's finger client would and returns the whole reply."""
    with socket.create_connection((host, port), timeout=timeout) as caller:
        caller.sendall(query)
        reply = b""
        while True:
            data = caller.recv(4096)
            if not data:
                return reply
            reply += data


def run_in_private_network(argv=None, session_bus=False):
    """Runs this script again inside a new network namespace (and, if asked, a session bus
    of its own), with the loopback interface up. Returns when already inside."""
    argv = argv or sys.argv
    if os.environ.get(NAMESPACE_MARK) == "1":
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return
    if shutil.which("unshare") is None or shutil.which("ip") is None:
        skip("unshare and ip (util-linux, iproute2) are needed for a private network")
    if os.geteuid() == 0:
        prefix = ["unshare", "--net", "--"]
    else:
        prefix = ["unshare", "--map-root-user", "--net", "--"]
    probe = subprocess.run(prefix + ["true"], capture_output=True)
    if probe.returncode != 0:
        skip("cannot make a private network namespace here: "
             + probe.stderr.decode(errors="replace").strip())
    command = [sys.executable] + argv
    if session_bus:
        if shutil.which("dbus-run-session") is None:
            skip("dbus-run-session (Debian package dbus-bin) is missing")
        command = ["dbus-run-session", "--"] + command
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    sys.exit(subprocess.run(prefix + command, env=env).returncode)


def wait_for(condition, timeout=30.0, interval=0.02):
    """Waits until condition() is true; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


class FingerPeer:
    """A finger server on address:79 that records every query line and answers each caller
    with "Login: <query>" before it closes."""

    def __init__(self, address="127.0.0.2", port=79):
        self.queries = []
        self.lock = threading.Lock()
        self.server = socket.create_server((address, port))
        self.address = address
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        while True:
            try:
                caller, _ = self.server.accept()
            except OSError:
                return
            with caller:
                caller.settimeout(10)
                data = b""
                try:
                    while not data.endswith(b"\r\n"):
                        piece = caller.recv(1024)
                        if not piece:
                            break
                        data += piece
                    with self.lock:
                        self.queries.append(data)
                    caller.sendall(b"Login: " + data.rstrip(b"\r\n") + b"\r\n")
                except OSError:
                    pass

    def received(self):
        with self.lock:
            return list(self.queries)

    def close(self):
        # Wakes the thread blocked in accept(); a plain close would leave the port taken
        # until the next caller came.
        try:
            self.server.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.server.close()
        self.thread.join(timeout=10)


class Sandbox:
    """A temporary home: settings, a private runtime folder, and the program's processes."""

    def __init__(self, binary, display=None):
        self.binary = binary
        self.folder = tempfile.mkdtemp(prefix="fw-desktop-")
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = english_locale(os.environ)
        self.env.update({
            "HOME": self.folder,
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            "XDG_DATA_HOME": os.path.join(self.folder, "data"),
            "XDG_RUNTIME_DIR": self.runtime,
        })
        if display:
            self.env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"})
            # libxkbcommon-x11 hands strndup() a name with no NUL inside its buffer, which
            # AddressSanitizer's strict string checks take for an overflow although strndup
            # reads no further than it is told.
            options = self.env.get("ASAN_OPTIONS", "").split(":")
            self.env["ASAN_OPTIONS"] = ":".join(
                option for option in options if not option.startswith("strict_string_checks"))
        else:
            self.env["QT_QPA_PLATFORM"] = "offscreen"
        self.processes = []

    @property
    def socket_path(self):
        return os.path.join(self.runtime, "finger-wumble.socket")

    def start(self, *arguments, env=None):
        process = subprocess.Popen([self.binary, *arguments], env=env or self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(process)
        return process

    def run(self, *arguments, timeout=60):
        return subprocess.run([self.binary, *arguments], env=self.env, capture_output=True,
                              timeout=timeout)

    def start_running_copy(self, *arguments):
        """Starts the program and waits until its window is up and takes handed-over
        queries: a second start that only asks for the window has been answered."""
        process = self.start(*arguments)
        if not wait_for(lambda: os.path.exists(self.socket_path) or process.poll() is not None):
            raise AssertionError("the program never opened its socket")
        if process.poll() is not None:
            raise AssertionError("the program ended: " + describe(process))
        second = self.run()
        if second.returncode != 0:
            raise AssertionError("the running copy did not answer: "
                                 + second.stderr.decode(errors="replace"))
        return process

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            for stream in (process.stdout, process.stderr):
                if stream:
                    stream.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def describe(process):
    """Exit status and error output of an ended process, for failure messages."""
    error = process.stderr.read().decode(errors="replace") if process.stderr else ""
    return f"status {process.returncode}, standard error: {error.strip()!r}"


class VirtualDisplay:
    """An Xvfb server on a display number it picks itself."""

    def __init__(self):
        if shutil.which("Xvfb") is None:
            skip("Xvfb (Debian package xvfb) is missing")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.process.kill()
            skip("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait()
