"""What the DOSBox and Windows console harnesses share: a program's window
on an Xvfb display of its own, keys sent into it with xdotool, the process
groups they start, and the folders of one test.
"""
import os
import re
import select
import signal
import socket
import subprocess
import time

from common.checks import TestFailure
from common.textscreen import Polling, wait_value


class SessionError(TestFailure):
    pass


# ---------------------------------------------------------------------------
# Processes: every process group a harness started, so that a stop of the
# whole run can end them all, also those that a test was starting then.

_groups = set()
_stopping = [False]


def spawn(command, **kwargs):
    if _stopping[0]:
        raise SessionError("the run is being stopped")
    proc = subprocess.Popen(command, start_new_session=True, **kwargs)
    _groups.add(proc.pid)
    if _stopping[0]:
        kill_group(proc.pid, signal.SIGKILL)
    return proc


def kill_group(pid, sig):
    try:
        os.killpg(pid, sig)
    except OSError:
        pass


def end_group(proc):
    """Ends proc's process group, politely first, and waits for proc."""
    if proc.poll() is None:
        kill_group(proc.pid, signal.SIGTERM)
        try:
            proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            kill_group(proc.pid, signal.SIGKILL)
            proc.wait(timeout=3)
    _groups.discard(proc.pid)


def stop_everything():
    """Ends every process group started here; no new ones start."""
    _stopping[0] = True
    for pid in list(_groups):
        kill_group(pid, signal.SIGTERM)
    time.sleep(0.5)
    for pid in list(_groups):
        kill_group(pid, signal.SIGKILL)


def start_xvfb(log, deadline, wrap=lambda command: command):
    """An Xvfb on a display of its own, its output in the file log;
    (process, display number). wrap: the command line around Xvfb's."""
    read_end, write_end = os.pipe()
    try:
        xvfb = spawn(wrap(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                           "-noreset"]), pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=open(log, "wb"),
                     stderr=subprocess.STDOUT)
        os.close(write_end)
        write_end = None
        text = b""
        while not text.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                raise SessionError("Xvfb did not report its display in time")
            chunk = os.read(read_end, 64)
            if not chunk:
                raise SessionError("Xvfb ended before it reported a display (see %s)" % log)
            text += chunk
        return xvfb, int(text.strip())
    finally:
        os.close(read_end)
        if write_end is not None:
            os.close(write_end)


def x_env(display):
    """The environment of a program that is to use that display alone."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY")}
    env["DISPLAY"] = ":%s" % display
    return env


# ---------------------------------------------------------------------------
# Keys

# Keys by the names the shared flows use, mapped onto X key names; any
# other name goes to xdotool as it is (Return, Escape, F1, ctrl+Break).
_KEY_NAMES = {
    "Enter": "Return", "Space": "space", "BSpace": "BackSpace", "IC": "Insert", "DC": "Delete",
    "PPage": "Prior", "NPage": "Next", "C-c": "ctrl+c", "C-Left": "ctrl+Left", "C-Right": "ctrl+Right",
    "C-End": "ctrl+End", "S-Tab": "shift+Tab", "Shift": "shift", "C-Break": "ctrl+Break",
}

# The X key names of the punctuation the tests type as single keys.
_PUNCTUATION = {" ": "space", "/": "slash", "\\": "backslash", ".": "period", ",": "comma", "-": "minus",
                "=": "equal", ":": "colon", ";": "semicolon", "*": "asterisk", "?": "question", '"': "quotedbl",
                "@": "at", "<": "less", ">": "greater"}


def key_name(name):
    if name in _KEY_NAMES:
        return _KEY_NAMES[name]
    if len(name) == 1:
        return _PUNCTUATION.get(name, name)
    return name


class XKeys:
    """Keys for a session whose window has the input focus on self.display."""

    def _xdotool(self, *args, timeout=10.0):
        proc = subprocess.run(["xdotool"] + list(args), env=x_env(self.display), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        if proc.returncode != 0:
            raise SessionError("xdotool %s failed: %s" % (" ".join(args), proc.stderr.decode(errors="replace")))
        return proc.stdout.decode(errors="replace")

    def _focus_window(self, search, what, deadline):
        """The first visible window that xdotool's search finds, focused."""
        while True:
            try:
                windows = self._xdotool("search", "--onlyvisible", *search, timeout=5).split()
            except SessionError:
                windows = []
            if windows:
                self._xdotool("windowfocus", "--sync", windows[0], timeout=5)
                return windows[0]
            if time.monotonic() > deadline:
                raise SessionError("the %s window did not appear; the windows on display :%s: %s\n%s" % (
                    what, self.display, self._window_names(), self.log_tail()))
            time.sleep(0.05)

    def _window_names(self):
        try:
            windows = self._xdotool("search", "--name", "", timeout=5).split()
            return [self._xdotool("getwindowname", w, timeout=5).strip() for w in windows]
        except SessionError as e:
            return str(e)

    def keys(self, *names):
        """Named keys (Enter, Escape, F1, Up, Space, C-c, C-Break, Shift) or single characters."""
        self._xdotool("key", "--clearmodifiers", "--delay", "40", *[key_name(n) for n in names])

    def type(self, text):
        if text:
            self._xdotool("type", "--clearmodifiers", "--delay", "40", "--", text)


class LinkedSession(Polling, XKeys):
    """A session whose program's helper connects back over TCP: the harness
    listens, starts the program (limited to a lifetime), accepts the
    helper's connection and reads the screen over it. log_name is the file
    in the test's work folder that failures quote the end of."""

    LIFETIME_S = 300  # whatever becomes of the harness, its processes end after this long
    log_name = None

    def __init__(self, ctx):
        self.ctx = ctx
        self.listener = None
        self.conn = None
        self.display = None
        self.window = None
        self.harness_files = set()

    def _limited(self, command):
        return ["timeout", "-k", "5", str(int(self.LIFETIME_S * self.ctx.time_scale))] + command

    def _listen(self):
        """A listener on a free port of 127.0.0.1; returns the port."""
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        return self.listener.getsockname()[1]

    def _accept(self, proc, deadline, ended, late):
        """The helper's connection; ended(status) is raised should proc end
        first, late() once the deadline has passed."""
        while True:
            if proc.poll() is not None:
                raise ended(proc.returncode)
            left = deadline - time.monotonic()
            if left <= 0:
                raise late()
            self.listener.settimeout(min(0.2, left))
            try:
                conn, _ = self.listener.accept()
            except socket.timeout:
                continue
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            return conn

    def _close_link(self):
        for sock in (self.conn, self.listener):
            if sock is not None:
                try:
                    sock.close()
                except OSError:
                    pass
        self.conn = self.listener = None

    def _log_kept(self, line):
        return True

    def log_tail(self, lines=15):
        try:
            with open(os.path.join(self.ctx.work, self.log_name), "rb") as f:
                text = f.read().decode(errors="replace")
        except OSError:
            return ""
        kept = [line for line in text.splitlines() if self._log_kept(line)]
        return "-- %s --\n%s" % (self.log_name, "\n".join(kept[-lines:]))


# ---------------------------------------------------------------------------
# Per-test context: the folder the program runs in (for DOSBox, drive C:),
# a folder for the harness's own files


def find_file(folder, name):
    """The bytes of the file name (folders by \\ or /, each part matched
    without regard to case) below folder, or None."""
    for part in name.replace("\\", "/").split("/"):
        try:
            found = [e for e in os.listdir(folder) if e.upper() == part.upper()]
        except OSError:
            return None
        if not found:
            return None
        folder = os.path.join(folder, found[0])
    try:
        with open(folder, "rb") as f:
            return f.read()
    except OSError:
        return None


class Context:
    session_class = None  # set by each harness
    platform = None  # the harness's declaration of scenarios.platforms

    def __init__(self, name, paths, base_tmp, time_scale=1.0):
        self.name = name
        self.paths = paths
        self.time_scale = time_scale
        self.root = os.path.join(base_tmp, re.sub(r"[^A-Za-z0-9_]", "_", name))
        self.folder = os.path.join(self.root, "run")
        self.work = os.path.join(self.root, "work")
        os.makedirs(self.folder)
        os.makedirs(self.work)
        self.sessions = []
        self.messages = []

    def log(self, message):
        self.messages.append(message)

    def session(self):
        s = self.session_class(self)
        self.sessions.append(s)
        return s

    def play(self, files=None, tail=False, env=None, users_console=False):
        """A session started for a shared scenario (see tests/scenarios):
        files in the program's folder, tail: the interpreter's command
        line recorded, env: variables set first, users_console: a console
        unlike the program's own where the platform has one to give back."""
        return self.session().start(files=files, tail=tail, env=env)

    def close(self):
        for s in self.sessions:
            s.kill()

    def wait_file(self, reader, what, timeout=5.0):
        return wait_value(reader, what, self.time_scale, timeout)
