"""The harness every suite under tests/desktop/ shares for running the real program as
processes.

The program listens on port 79, so each suite runs in a private network namespace of its own
(run_in_private_network re-runs the script under `unshare --net`, and `--mount` as well where
a suite replaces files of /etc), where port 79 is its alone. Settings and the runtime folder
live in a temporary folder; nothing of the user's own is touched. A suite that cannot have
its namespace (not root, no unshare) exits with SKIP, which CTest reports as skipped.

- wait_until: polls a condition with a deadline and raises HarnessError naming what did not
  happen and the last value seen; first_true_within is the quiet form for a wait whose
  outcome is a measurement, asserted later.
- FingerPeer: a finger server that records each query and answers it, either on a loopback
  address beside the program (on_loopback) or on PEER_HOST and PEER_OTHER_HOST in a network
  namespace of its own, linked to ours by a veth pair (linked), so that the program's own
  server can hold port 79 here at the same time.
- Sandbox: the binary with a temporary home, its processes ended with the sandbox; what it
  stored in its settings file.
- VirtualDisplay: an Xvfb server on a display number it picks itself.
- start_session_bus: a D-Bus session bus of the suite's own.
"""

import contextlib
import ctypes
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

# The exit status CTest takes as "skipped".
SKIP = 77
NAMESPACE_MARK = "FW_TEST_IN_NAMESPACE"

PEER_HOST = "10.79.0.2"
PEER_OTHER_HOST = "10.79.0.21"
OUR_ADDRESS = "10.79.0.1"
# The peer's host listens on IPv4 only: a caller of this address of it is refused.
PEER_REFUSING_HOST = "fd00:79::2"
OUR_IPV6_ADDRESS = "fd00:79::1"
FINGER_PORT = 79


class HarnessError(AssertionError):
    """A step did not happen; the message says what should have, and what was seen instead."""


def skip(reason):
    print(f"SKIPPED: {reason}", file=sys.stderr, flush=True)
    sys.exit(SKIP)


def require(tools, modules=()):
    """Ends the suite with a failure naming the Debian packages it needs and misses.

    `tools` maps a program (a name on PATH or a full path) to its package, `modules` a
    Python module to its package."""
    import importlib.util
    missing = {package for tool, package in tools.items() if not shutil.which(tool)}
    missing.update(package for module, package in dict(modules).items()
                   if importlib.util.find_spec(module) is None)
    if missing:
        print("This suite needs these Debian packages: " + " ".join(sorted(missing))
              + " (scripts/install-deps.sh installs them).", file=sys.stderr)
        sys.exit(1)


def english_locale(environment):
    """The environment with its locale set to English (C.UTF-8) and nothing else of the
    developer's own: what the program shows must not change with their language. Qt reads
    LANGUAGE even where LC_ALL is C, so it goes too."""
    pinned = {key: value for key, value in environment.items()
              if not key.startswith("LC_") and key not in ("LANG", "LANGUAGE")}
    pinned.update({"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
    return pinned


def run_in_private_network(argv=None, mount=False, session_bus=False, mapped_root=False):
    """Runs this script again inside a new network namespace, with the loopback interface up,
    and returns when already inside.

    mount: in a mount namespace of its own as well (private propagation), for a suite that
    mounts over files of the system; it needs root. session_bus: under a session bus of its
    own. mapped_root: where the user is not root, as root of a new user namespace."""
    argv = argv or sys.argv
    if os.environ.get(NAMESPACE_MARK) == "1":
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        if mount:
            subprocess.run(["mount", "--make-rprivate", "/"], check=True)
        return
    if shutil.which("unshare") is None or shutil.which("ip") is None:
        skip("unshare and ip (util-linux, iproute2) are needed for a private network")
    prefix = ["unshare", "--net"]
    if mount:
        if os.geteuid() != 0:
            skip("needs root for its network and mount namespaces")
        prefix.append("--mount")
    elif mapped_root and os.geteuid() != 0:
        prefix.append("--map-root-user")
    probe = subprocess.run(prefix + ["true"], capture_output=True, text=True)
    if probe.returncode != 0:
        skip("the suite runs the program on its real port 79 inside a private network "
             f'namespace, and this user may not make one ("{" ".join(prefix)}": '
             + probe.stderr.strip() + "). Run it as root.")
    command = [sys.executable] + argv
    if session_bus:
        if shutil.which("dbus-run-session") is None:
            skip("dbus-run-session (Debian package dbus-bin) is missing")
        command = ["dbus-run-session", "--"] + command
    environment = dict(os.environ, **{NAMESPACE_MARK: "1"})
    os.execvpe("unshare", prefix + ["--"] + command, environment)


def run_suite(usage, suite_globals, argument, **namespace):
    """The main part of a suite that runs the program as processes: in its private network
    (run_in_private_network's options), its one argument, a path, put into the suite's global
    `argument`, then its cases. Ends with 0 when all passed."""
    import unittest
    if len(sys.argv) < 2:
        sys.exit(usage)
    namespace.setdefault("mapped_root", not namespace.get("mount"))
    run_in_private_network(**namespace)
    suite_globals[argument] = os.path.abspath(sys.argv.pop(1))
    program = unittest.main(exit=False, verbosity=2)
    sys.exit(0 if program.result.wasSuccessful() else 1)


def start_session_bus(spawn):
    """Starts a D-Bus session bus with `spawn` (which starts a program and keeps it, to be ended
    with the rest) and returns its address."""
    bus = spawn(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise HarnessError('the session bus did not start')
    return address


def first_true_within(condition, timeout, interval=0.02):
    """Polls condition() until it returns a true value or the time is up, and returns its
    last value. Only for a wait whose outcome is itself measured; use wait_until otherwise."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


def wait_until(condition, what, timeout=10.0, interval=0.02):
    """Polls condition() until it returns a true value, which is returned.

    Raises HarnessError naming `what` (said as what should have happened) and the last value
    on timeout; when `what` is callable it is called then, so the message can tell what was
    seen instead."""
    value = first_true_within(condition, timeout, interval)
    if value:
        return value
    message = what() if callable(what) else what
    raise HarnessError(f"after {timeout:.0f} s: {message} (last value: {value!r})")


def finger(query=b"\r\n", host="127.0.0.1", port=FINGER_PORT, timeout=20.0):
    """Calls a finger server as Debian's finger client would and returns the whole reply."""
    with socket.create_connection((host, port), timeout=timeout) as caller:
        caller.sendall(query)
        reply = b""
        while True:
            data = caller.recv(4096)
            if not data:
                return reply
            reply += data


def ended(process, timeout=5.0):
    """Ends a process started in a session of its own, and whatever it started: everything in
    its process group, also when the process itself has already ended."""
    if process is None:
        return
    for pipe in (process.stdin, process.stdout):
        if pipe:
            pipe.close()
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGTERM)
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def describe(process):
    """Exit status and error output of an ended process, for failure messages."""
    if process.poll() is None:
        return "still running"
    error = process.stderr.read().decode(errors="replace") if process.stderr else ""
    return f"status {process.returncode}, standard error: {error.strip()!r}"


def ip(*arguments):
    result = subprocess.run(["ip", *arguments], capture_output=True, text=True)
    if result.returncode != 0:
        raise OSError(result.returncode, "ip " + " ".join(arguments) + ": "
                      + result.stderr.strip())


class Query:
    """One caller of the finger peer, as the peer saw it."""

    def __init__(self, address, port=FINGER_PORT):
        self.address = address     # the peer address the caller connected to
        self.port = port           # and its port
        self.received = b""
        self.whole = False         # the query line ended, or the caller stopped sending


def login_echo(query):
    """The answer "Login: <query>", which shows in the window which query was run."""
    return b"Login: " + query.rstrip(b"\r\n") + b"\r\n"


class FingerPeer:
    """A finger server that records every query and answers each with `answer` (bytes, or a
    function of the query's bytes); after hold(), answers wait until release()."""

    DEFAULT_ANSWER = b"Login: bob\r\nPlan:\r\nnone\r\n"

    def __init__(self, listen, answer=DEFAULT_ANSWER, linked=False):
        self.answer = answer
        self.queries = []
        self._lock = threading.Lock()
        self._released = threading.Event()
        self._released.set()
        self._listen = listen
        self._linked = linked
        self._listener = None
        self._closing = False
        self._thread = None

    @classmethod
    def on_loopback(cls, port=FINGER_PORT, address="127.0.0.1", answer=DEFAULT_ANSWER):
        """A peer on a loopback address of our own namespace, beside the program."""
        return cls(lambda: socket.create_server((address, port), backlog=16), answer)

    @classmethod
    def linked(cls):
        """A peer on port 79 of PEER_HOST and PEER_OTHER_HOST, in a network namespace of its
        own linked to ours."""
        return cls(_listen_in_linked_namespace, linked=True)

    def start(self):
        try:
            self._listener = self._listen()
        except OSError as problem:
            raise HarnessError("the finger peer's network could not be set up: "
                               + str(problem)) from problem
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        self._closing = True
        self._released.set()
        if self._listener:
            # Wakes the thread blocked in accept(); a plain close would leave the port taken
            # until the next caller came.
            with contextlib.suppress(OSError):
                self._listener.shutdown(socket.SHUT_RDWR)
            self._listener.close()
        if self._thread:
            self._thread.join(5)
        if self._linked:
            with contextlib.suppress(OSError):
                ip("link", "delete", "fwpeer0")

    def reset(self, answer=None):
        with self._lock:
            self.queries = []
        self.answer = answer if answer is not None else self.DEFAULT_ANSWER
        self._released.set()

    def hold(self):
        """Answers wait from now until release()."""
        self._released.clear()

    def release(self):
        self._released.set()

    def received(self):
        """The whole queries that arrived, as bytes, in the order their callers came."""
        with self._lock:
            return [query.received for query in self.queries if query.whole]

    def wait_for_queries(self, count, timeout=10.0):
        """Waits until `count` queries have arrived whole, and returns them all."""
        def arrived():
            with self._lock:
                whole = [q for q in self.queries if q.received.endswith(b"\n")]
                return list(self.queries) if len(whole) >= count else None

        def seen():
            with self._lock:
                queries = [(q.address, q.received) for q in self.queries]
            where = f"{self._listener.getsockname()[0]}:{self._listener.getsockname()[1]}"
            return f"the finger server at {where} expected {count} whole queries, " \
                   f"got {queries or 'no caller at all'}"
        return wait_until(arrived, seen, timeout)

    def _serve(self):
        while not self._closing:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._answer, args=(connection,), daemon=True).start()

    def _answer(self, connection):
        with connection:
            query = Query(*connection.getsockname()[:2])
            with self._lock:
                self.queries.append(query)
            connection.settimeout(10)
            with contextlib.suppress(OSError):
                while not query.received.endswith(b"\n"):
                    data = connection.recv(1024)
                    if not data:
                        break
                    query.received += data
                query.whole = True
                self._released.wait()
                answer = self.answer
                connection.sendall(answer(query.received) if callable(answer) else answer)
                connection.shutdown(socket.SHUT_WR)
                while connection.recv(1024):
                    pass


def echoing_peer(address="127.0.0.2"):
    """A started peer on address:79 beside the program, answering "Login: <query>"."""
    return FingerPeer.on_loopback(FINGER_PORT, address, login_echo).start()


def _listen_in_linked_namespace():
    """A socket listening on port 79 in a new network namespace, which a veth pair links to
    ours: fwpeer0 (OUR_ADDRESS) here, fwpeer1 (PEER_HOST, PEER_OTHER_HOST) there."""
    libc = ctypes.CDLL(None, use_errno=True)
    clone_newnet = 0x40000000

    def enter(descriptor):
        if libc.setns(descriptor, clone_newnet) != 0:
            raise OSError(ctypes.get_errno(), "setns: " + os.strerror(ctypes.get_errno()))

    ours = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
    theirs = listener = None
    try:
        if libc.unshare(clone_newnet) != 0:
            raise OSError(ctypes.get_errno(), "unshare: " + os.strerror(ctypes.get_errno()))
        try:
            theirs = os.open("/proc/thread-self/ns/net", os.O_RDONLY)
            ip("link", "set", "lo", "up")
            listener = socket.create_server(("0.0.0.0", FINGER_PORT), backlog=16)
        finally:
            enter(ours)
        ip("link", "add", "fwpeer0", "type", "veth", "peer", "name", "fwpeer1",
           "netns", f"/proc/{os.getpid()}/fd/{theirs}")
        ip("address", "add", OUR_ADDRESS + "/24", "dev", "fwpeer0")
        ip("address", "add", OUR_IPV6_ADDRESS + "/64", "dev", "fwpeer0", "nodad")
        ip("link", "set", "fwpeer0", "up")
        enter(theirs)
        try:
            for address in (PEER_HOST, PEER_OTHER_HOST):
                ip("address", "add", address + "/24", "dev", "fwpeer1")
            ip("address", "add", PEER_REFUSING_HOST + "/64", "dev", "fwpeer1", "nodad")
            ip("link", "set", "fwpeer1", "up")
        finally:
            enter(ours)
        return listener
    except BaseException:
        if listener:
            listener.close()
        raise
    finally:
        os.close(ours)
        if theirs is not None:
            os.close(theirs)


class Sandbox:
    """The binary with a temporary home (settings, a private runtime folder) and its
    processes, each in a session of its own, ended with the sandbox.

    `environment` is the one to start from (the caller's own by default); its locale is
    pinned to English. With a display the program shows its windows there."""

    def __init__(self, binary, display=None, environment=None, within=None):
        self.binary = binary
        self.folder = tempfile.mkdtemp(prefix="fw-home-", dir=within)
        # The folder the program is started from: its home unless a case says otherwise.
        self.working_folder = self.folder
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = english_locale(os.environ if environment is None else environment)
        self.env.update({
            "HOME": self.folder,
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            "XDG_DATA_HOME": os.path.join(self.folder, "data"),
            "XDG_RUNTIME_DIR": self.runtime,
        })
        if display:
            self.env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb"})
        else:
            self.env["QT_QPA_PLATFORM"] = "offscreen"
        self.processes = []

    @property
    def socket_path(self):
        return os.path.join(self.env["XDG_RUNTIME_DIR"], "finger-wumble.socket")

    @property
    def settings_file(self):
        return os.path.join(self.env["XDG_CONFIG_HOME"], "Finger Wumble", "Finger Wumble.conf")

    def stored(self, section, key):
        """A value of the settings file as the program wrote it, or None."""
        if not os.path.exists(self.settings_file):
            return None
        current = None
        with open(self.settings_file, encoding='utf-8') as stored:
            for line in stored:
                line = line.rstrip('\n')
                if line.startswith('[') and line.endswith(']'):
                    current = line[1:-1]
                elif current == section and '=' in line:
                    name, value = line.split('=', 1)
                    if name.replace('%20', ' ') == key:
                        return value
        return None

    def environment(self):
        """The program's environment for the next start."""
        environment = dict(self.env)
        if "ASAN_OPTIONS" in environment and "DISPLAY" in environment:
            # libxkbcommon-x11 hands strndup() a name with no NUL inside its buffer, which
            # AddressSanitizer's strict string checks take for an overflow although strndup
            # reads no further than it is told.
            options = environment["ASAN_OPTIONS"].split(":")
            environment["ASAN_OPTIONS"] = ":".join(
                option for option in options if not option.startswith("strict_string_checks"))
        return environment

    def start(self, *arguments, stdout=subprocess.PIPE, stderr=subprocess.PIPE):
        process = subprocess.Popen([self.binary, *arguments], env=self.environment(),
                                   cwd=self.working_folder, start_new_session=True,
                                   stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr)
        self.processes.append(process)
        return process

    def run(self, *arguments, timeout=60, text=False):
        return subprocess.run([self.binary, *arguments], env=self.environment(),
                              cwd=self.working_folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout, text=text)

    def start_running_copy(self, *arguments):
        """Starts the program and waits until its window is up and takes handed-over
        queries: a second start that only asks for the window has been answered."""
        process = self.start(*arguments)
        wait_until(lambda: os.path.exists(self.socket_path) or process.poll() is not None,
                   "the program never opened its socket", timeout=30)
        if process.poll() is not None:
            raise HarnessError("the program ended: " + describe(process))
        second = self.run()
        if second.returncode != 0:
            raise HarnessError("the running copy did not answer: "
                               + second.stderr.decode(errors="replace"))
        return process

    def end_processes(self, timeout=20.0):
        for process in self.processes:
            ended(process, timeout)
            if process.stderr:
                process.stderr.close()
        self.processes.clear()

    def close(self):
        self.end_processes()
        shutil.rmtree(self.folder, ignore_errors=True)


class VirtualDisplay:
    """An Xvfb server on a display number it picks itself, in a session of its own.

    `prefix` runs it through another program first (runuser, for another user)."""

    def __init__(self, size="1280x900", prefix=(), environment=None):
        if shutil.which("Xvfb") is None:
            skip("Xvfb (Debian package xvfb) is missing")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            [*prefix, "Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), env=environment, start_new_session=True,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.close()
            raise HarnessError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        ended(self.process)
