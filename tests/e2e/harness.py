#!/usr/bin/env python3
"""Drives the real portalix binary inside a private tmux server.

Each Session owns one tmux server on its own socket, running one 80x25
window without a status line. The screen is read back with
`capture-pane -p -e -N` and turned into a grid of cells holding the
character as a code page 437 code and the PC colours of the cell
(foreground 0-15, background, blink). Keys go in with `send-keys`.

Nothing here sleeps for a fixed time to let something happen: every wait
polls the screen until a condition holds or a deadline passes, and the
failure then shows the last screen seen.
"""
import os
import re
import shlex
import shutil
import subprocess
import threading
import time

from common.checks import (COLUMNS, ROWS, TestFailure, TestSkip, check, check_attr,  # noqa: F401
                           check_rows, serial)
from common.glyphs import cp437_code
from common.screens import (CLEARED, CREATE_PROMPT, DIFFICULTY_MENU, HIT_ANY_KEY, LEVEL_MENU,  # noqa: F401
                            LEVEL_PROMPT, LEVEL_PROMPT_ROW, LEVEL_TITLE, LEVEL_TYPING_COL, MAIN_MENU, MORE,
                            OPTIONS_ENTRY_ROW, OPTIONS_MENU, PRESS_A_KEY, PWAD_QUESTION, REPORT, SMILING_FACE,
                            WELCOME, WELCOME_PRESS, WELCOME_TITLE, Flows, asked_again, check_level_menu,
                            check_welcome, report_rows, wait_report)
from common.textscreen import POLL_INTERVAL, Polling, TextScreen, wait_value
from scenarios import platforms
from scenarios.platforms import FAILURE_EXIT  # noqa: F401
from scenarios.steps import closing_rows  # noqa: F401

# ---------------------------------------------------------------------------
# Colours: ANSI colour numbers and RGB back to PC colour numbers

_ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
_PC_RGB = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
DEFAULT_FG = 7
DEFAULT_BG = 0


def _ansi_index_to_pc(index):
    if index < 16:
        return _ANSI_TO_PC[index & 7] + (8 if index >= 8 else 0)
    if index < 232:
        index -= 16
        levels = [0, 95, 135, 175, 215, 255]
        rgb = (levels[index // 36], levels[(index // 6) % 6], levels[index % 6])
    else:
        grey = 8 + (index - 232) * 10
        rgb = (grey, grey, grey)
    return _rgb_to_pc(rgb)


def _rgb_to_pc(rgb):
    best = min(range(16), key=lambda n: sum((a - b) ** 2 for a, b in zip(_PC_RGB[n], rgb)))
    return best


class Cell:
    __slots__ = ("char", "fg", "bg", "blink")

    def __init__(self, char=" ", fg=DEFAULT_FG, bg=DEFAULT_BG, blink=False):
        self.char = char
        self.fg = fg
        self.bg = bg
        self.blink = blink

    @property
    def code(self):
        return cp437_code(self.char)

    def attr(self):
        return (self.fg, self.bg, self.blink)

    def __eq__(self, other):
        return isinstance(other, Cell) and (self.char, self.fg, self.bg, self.blink) == (
            other.char, other.fg, other.bg, other.blink)

    def __repr__(self):
        return "Cell(%r, %d on %d%s)" % (self.char, self.fg, self.bg, ", blink" if self.blink else "")


class _Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg = None  # None: the terminal's default colour
        self.bg = None
        self.bold = False
        self.blink = False
        self.reverse = False

    def cell(self, char):
        fg = DEFAULT_FG if self.fg is None else self.fg
        bg = DEFAULT_BG if self.bg is None else self.bg
        if self.bold and fg < 8:
            fg += 8  # bold is how an 8-colour terminal shows the bright foregrounds
        if self.reverse:
            fg, bg = bg, fg
        return Cell(char, fg, bg, self.blink)

    def apply(self, params):
        parts = params.split(";") if params else ["0"]
        i = 0
        while i < len(parts):
            part = parts[i]
            sub = part.split(":")
            try:
                n = int(sub[0]) if sub[0] else 0
            except ValueError:
                i += 1
                continue
            if n in (38, 48):
                colour = None
                if len(sub) > 1:  # colon form 38:5:n or 38:2::r:g:b
                    nums = [int(x) for x in sub[1:] if x != ""]
                    if nums and nums[0] == 5 and len(nums) >= 2:
                        colour = _ansi_index_to_pc(nums[1])
                    elif nums and nums[0] == 2 and len(nums) >= 4:
                        colour = _rgb_to_pc(tuple(nums[-3:]))
                elif i + 2 < len(parts) and parts[i + 1] == "5":
                    colour = _ansi_index_to_pc(int(parts[i + 2]))
                    i += 2
                elif i + 4 < len(parts) and parts[i + 1] == "2":
                    colour = _rgb_to_pc(tuple(int(x) for x in parts[i + 2:i + 5]))
                    i += 4
                if n == 38:
                    self.fg = colour
                else:
                    self.bg = colour
            elif n == 0:
                self.reset()
            elif n == 1:
                self.bold = True
            elif n == 22:
                self.bold = False
            elif n in (5, 6):
                self.blink = True
            elif n == 25:
                self.blink = False
            elif n == 7:
                self.reverse = True
            elif n == 27:
                self.reverse = False
            elif 30 <= n <= 37:
                self.fg = _ANSI_TO_PC[n - 30]
            elif n == 39:
                self.fg = None
            elif 40 <= n <= 47:
                self.bg = _ANSI_TO_PC[n - 40]
            elif n == 49:
                self.bg = None
            elif 90 <= n <= 97:
                self.fg = _ANSI_TO_PC[n - 90] + 8
            elif 100 <= n <= 107:
                self.bg = _ANSI_TO_PC[n - 100] + 8
            i += 1


_ESCAPE = re.compile(r"\x1b\[([0-9;:?]*)([A-Za-z])|\x1b[()][0-9A-Za-z]|\x1b.")


def parse_capture(text):
    """Turns `capture-pane -p -e -N` output into ROWS rows of COLUMNS cells.

    Cells that tmux did not report (never written since the last erase)
    are blanks in the default colours; the program draws every cell of its
    frames explicitly, so its own cells are always reported.
    """
    lines = text.split("\n")
    grid = []
    pen = _Pen()
    for line_number in range(ROWS):
        line = lines[line_number] if line_number < len(lines) else ""
        row = []
        pos = 0
        while pos < len(line):
            if line[pos] == "\x1b":
                m = _ESCAPE.match(line, pos)
                if m is None:
                    pos += 1
                    continue
                if m.group(2) == "m":
                    pen.apply(m.group(1))
                pos = m.end()
                continue
            if len(row) < COLUMNS:
                row.append(pen.cell(line[pos]))
            pos += 1
        while len(row) < COLUMNS:
            row.append(Cell())
        grid.append(row)
    return grid


class Screen(TextScreen):
    """One snapshot of the pane: cells, cursor and the pane's state."""

    def __init__(self, capture, info):
        self.raw = capture
        self.cells = parse_capture(capture)
        self.cursor_col = int(info.get("cursor_x", "0")) + 1
        self.cursor_row = int(info.get("cursor_y", "0")) + 1
        self.cursor_visible = info.get("cursor_flag") == "1"
        self.alternate_on = info.get("alternate_on") == "1"
        self.dead = info.get("pane_dead") == "1"
        self.exit_status = None  # filled in by the session, which knows how the program ended
        self.info = info

    @property
    def exit_code(self):
        """The shared scenarios' name for the exit status."""
        return self.exit_status

    def _state_note(self):
        return ", pane dead (status %s)" % self.exit_status if self.dead else ""


# ---------------------------------------------------------------------------
# tmux sessions

_counter_lock = threading.Lock()
_counter = [0]


def _unique_socket(name):
    with _counter_lock:
        _counter[0] += 1
        n = _counter[0]
    safe = re.sub(r"[^A-Za-z0-9_]", "_", name)[:40]
    return "ptx-e2e-%d-%d-%s" % (os.getpid(), n, safe)


def _tmux_env():
    env = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
    env["LANG"] = "C.UTF-8"
    env["LC_ALL"] = "C.UTF-8"
    return env


def terminal_type():
    """tmux's own terminal type, as the program sees it inside tmux."""
    for t in ("tmux-256color", "screen-256color", "screen"):
        if subprocess.run(["infocmp", t], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return t
    return "screen"


_TERM = None


class Session(Polling):
    """The program (or a shell around it) running in a private tmux server."""

    def __init__(self, ctx, name):
        self.ctx = ctx
        self.socket = _unique_socket(name)
        self.started = False
        self.pidfile = os.path.join(ctx.work, "portalix.pid")
        self.statusfile = os.path.join(ctx.work, "portalix.status")
        self.last = None
        self.shell_after = False

    # -- tmux plumbing -----------------------------------------------------
    def tmux(self, *args, check_rc=True, timeout=10):
        proc = subprocess.run(["tmux", "-u", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=_tmux_env(),
                              timeout=timeout)
        if check_rc and proc.returncode != 0:
            raise TestFailure("tmux %s failed: %s" % (" ".join(args), proc.stderr.decode(errors="replace")))
        return proc.stdout.decode("utf-8", errors="replace")

    def start(self, env=None, shell_after=False, path_extra=(), program=None, output=None):
        """Starts the program in a fresh 80x25 pane.

        env: variables besides PATH, HOME, TERM and LANG (COMSPEC is set
        only when given here). shell_after: run it from a shell that prints
        "rc=<exit status>" afterwards, reads one line (echoing it back as
        "got[<line>]") and stays alive, so the screen after the end and the
        terminal's state can be examined. output: a file in the program's
        folder that its standard output goes to.
        """
        global _TERM
        if _TERM is None:
            _TERM = terminal_type()
        program = program or self.ctx.portalix
        variables = {
            "PATH": ":".join([self.ctx.bin] + list(path_extra) + ["/usr/bin", "/bin"]),
            "HOME": self.ctx.home,
            "TERM": _TERM,
            "LANG": "C.UTF-8",
        }
        variables.update(env or {})
        # The program runs as a child of a shell that notes its pid and its
        # exit status: tmux does not always collect the status of a pane's
        # own process.
        run = os.path.join(self.ctx.work, "run-program.sh")
        with open(run, "w") as f:
            f.write("#!/bin/sh\n/bin/sh -c 'echo $$ > \"$1\"; exec \"$2\"%s' sh %s %s %s\nrc=$?\n"
                    "echo \"$rc\" > %s\nexit \"$rc\"\n" % (
                        " >\"$3\"" if output else "", shlex.quote(self.pidfile), shlex.quote(program),
                        shlex.quote(os.path.join(self.ctx.tmp, output or "")), shlex.quote(self.statusfile)))
        os.chmod(run, 0o755)
        target = run
        if shell_after:
            wrapper = os.path.join(self.ctx.work, "run-shell.sh")
            with open(wrapper, "w") as f:
                f.write("#!/bin/sh\n%s\necho \"rc=$?\"\nIFS= read -r line\necho \"got[$line]\"\n"
                        "exec sleep 120\n" % shlex.quote(run))
            os.chmod(wrapper, 0o755)
            target = wrapper
        command = "cd %s && exec env -i %s /bin/sh %s" % (
            shlex.quote(self.ctx.tmp),
            " ".join(shlex.quote("%s=%s" % kv) for kv in variables.items()),
            shlex.quote(target))
        self.ctx.log("command: " + command)
        self.started = True
        self.shell_after = shell_after
        self.tmux("start-server", ";",
                  "set-option", "-g", "remain-on-exit", "on", ";",
                  "set-option", "-g", "remain-on-exit-format", "", ";",
                  "set-option", "-g", "status", "off", ";",
                  "set-option", "-g", "default-terminal", _TERM, ";",
                  "new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS), "-s", "t", command)
        return self

    def kill(self):
        if self.started:
            try:
                self.tmux("kill-server", check_rc=False, timeout=5)
            except Exception:
                pass
            self.started = False

    # -- reading -------------------------------------------------------------
    _INFO = ("cursor_x", "cursor_y", "cursor_flag", "alternate_on", "pane_dead", "pane_width", "pane_height")

    def screen(self):
        fmt = "\x1f".join("#{%s}" % k for k in self._INFO)
        out = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "t", ";", "display-message", "-p", "-t", "t", fmt)
        body, _, info_line = out.rstrip("\n").rpartition("\n")
        values = info_line.split("\x1f")
        info = dict(zip(self._INFO, values))
        self.last = Screen(body, info)
        self.last.exit_status = self.exit_status()
        return self.last

    def scrollback(self):
        """The rows the terminal keeps above the screen, oldest first, as text
        without the blanks at their ends."""
        out = self.tmux("capture-pane", "-p", "-S", "-", "-E", "-", "-t", "t")
        lines = out.split("\n")[:-1]
        return [line.rstrip() for line in lines[:max(0, len(lines) - ROWS)]]

    def exit_status(self):
        """The program's exit status once it has ended, else None."""
        try:
            with open(self.statusfile) as f:
                text = f.read()
        except OSError:
            return None
        return int(text) if text.endswith("\n") else None

    def wait_exit(self, timeout=5.0):
        """Waits until the program has ended and its pane is dead, or with
        shell_after until the shell has reported its exit status; returns
        the final screen. (Without shell_after, the pane's cursor state is
        not kept once it is dead.)"""
        if self.shell_after:
            return self.wait_for(lambda s: s.exit_status is not None and s.contains("rc=%d" % s.exit_status),
                                 "the program to end and the shell to report it", timeout)
        return self.wait_for(lambda s: s.dead and s.exit_status is not None, "the program to end", timeout)

    # -- what a shared scenario looks at (tests/scenarios) --------------------
    def game_args(self):
        """The arguments the DOOM2 stand-in got, or None if it never ran."""
        return self.ctx.doom2_args()

    def handed_over(self):
        """The recording interpreter's arguments, or None if it never ran."""
        return self.ctx.recorded()

    def file_bytes(self, name):
        """The bytes of a file in the program's folder (name without regard to case), or None."""
        found = [e for e in os.listdir(self.ctx.tmp) if e.upper() == name.upper()]
        if not found:
            return None
        with open(os.path.join(self.ctx.tmp, found[0]), "rb") as f:
            return f.read()

    def user_files(self):
        return sorted(os.listdir(self.ctx.tmp))

    def record_output(self):
        """From now on, every byte the program sends to its terminal is added
        to a file; returns a function that reads what it holds so far."""
        path = os.path.join(self.ctx.work, "terminal.out")
        self.tmux("pipe-pane", "-o", "-t", "t", "cat >> %s" % shlex.quote(path))

        def sent():
            try:
                with open(path, "rb") as f:
                    return f.read()
            except OSError:
                return b""
        return sent

    # -- keys ------------------------------------------------------------------
    def keys(self, *names):
        """Named keys: Enter, Escape, F1, Up, Space, C-c, or single characters."""
        self.tmux("send-keys", "-t", "t", *names)

    def type(self, text):
        if text:
            self.tmux("send-keys", "-t", "t", "-l", "--", text)

    def program_pid(self):
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            try:
                with open(self.pidfile) as f:
                    return int(f.read().strip())
            except (OSError, ValueError):
                time.sleep(POLL_INTERVAL)
        raise TestFailure("the program's pid never appeared in " + self.pidfile)


# ---------------------------------------------------------------------------
# Per-test context: a working directory, stand-in programs, sessions


RECORDER = """#!/bin/sh
# Command interpreter stand-in: notes every argument, one a line.
: > {out}.tmp
for arg in "$@"; do printf '%s\\n' "$arg" >> {out}.tmp; done
mv {out}.tmp {out}
echo "interpreter stand-in ran"
exit 0
"""

FAKE_DOOM2 = """#!/bin/sh
# Game stand-in: notes its arguments, one a line, and shows them.
: > {out}.tmp
for arg in "$@"; do printf '%s\\n' "$arg" >> {out}.tmp; done
mv {out}.tmp {out}
echo "DOOM2 stand-in: $*"
exit 0
"""


class Context:
    platform = platforms.TERMINAL

    def __init__(self, name, paths, base_tmp, time_scale=1.0):
        self.name = name
        self.paths = paths
        self.portalix = paths["portalix"]
        self.command_com = paths["command_com"]
        self.scripts = paths["scripts"]
        self.time_scale = time_scale
        root = os.path.join(base_tmp, re.sub(r"[^A-Za-z0-9_]", "_", name))
        os.makedirs(root)
        self.root = root
        self.tmp = os.path.join(root, "cwd")    # the program's working directory
        self.bin = os.path.join(root, "bin")    # first on PATH
        self.work = os.path.join(root, "work")  # harness files
        self.home = os.path.join(root, "home")
        for d in (self.tmp, self.bin, self.work, self.home):
            os.makedirs(d)
        self.sessions = []
        self.children = []
        self.messages = []

    def log(self, message):
        self.messages.append(message)

    def session(self):
        s = Session(self, self.name)
        self.sessions.append(s)
        return s

    def play(self, files=None, tail=False, env=None, users_console=False, output=None, game=True):
        """A session started for a shared scenario (see tests/scenarios):
        files in the program's folder; tail: the recording interpreter as
        COMSPEC, else the shipped one with the DOOM2 stand-in on PATH
        (without game: a copy of it alone, no DOOM2 anywhere); env:
        variables besides; output: a file in the program's folder for its
        standard output; a shell around the program reports its end."""
        for name, content in (files or {}).items():
            with open(os.path.join(self.tmp, name), "wb") as f:
                f.write(content.encode() if isinstance(content, str) else content)
        variables = dict(env or {})
        if tail:
            variables["COMSPEC"] = self.recorder()
        elif game:
            self.fake_doom2()
        else:
            variables["COMSPEC"] = self.lone_interpreter()
        return self.session().start(env=variables, shell_after=True, output=output)

    def sub(self, name):
        """A fresh context of its own (working directory, stand-ins) inside this one."""
        child = Context(self.name + "__" + name, self.paths, self.root, self.time_scale)
        child.messages = self.messages
        self.children.append(child)
        return child

    def close(self):
        for s in self.sessions:
            s.kill()
        for c in self.children:
            c.close()

    def _script(self, path, text):
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)
        return path

    # The recording interpreter, to be set as COMSPEC.
    def recorder(self):
        out = os.path.join(self.work, "interpreter.argv")
        return self._script(os.path.join(self.work, "recorder.sh"), RECORDER.format(out=shlex.quote(out)))

    def recorded(self):
        """The recording interpreter's arguments, or None if it never ran."""
        return _read_lines(os.path.join(self.work, "interpreter.argv"))

    # A copy of the shipped interpreter in a folder of its own, without the
    # game starter the build puts beside it, to be set as COMSPEC.
    def lone_interpreter(self):
        folder = os.path.join(self.work, "lone")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "COMMAND.COM")
        shutil.copy2(self.command_com, path)
        return path

    # The game stand-in, put on PATH as DOOM2.
    def fake_doom2(self):
        out = os.path.join(self.work, "doom2.argv")
        return self._script(os.path.join(self.bin, "DOOM2"), FAKE_DOOM2.format(out=shlex.quote(out)))

    def doom2_args(self):
        return _read_lines(os.path.join(self.work, "doom2.argv"))

    def wait_file(self, reader, what, timeout=5.0):
        return wait_value(reader, what, self.time_scale, timeout)


def _read_lines(path):
    try:
        with open(path) as f:
            return f.read().split("\n")[:-1]
    except OSError:
        return None


def have(program):
    return shutil.which(program) is not None


# ---------------------------------------------------------------------------
# The program's fixed screens and the ways to reach them (common.screens),
# as this suite counts them shown (platforms.TerminalFlows: a fixed screen
# by its own rows and the blank row under it), and the steps every driver
# shares (scenarios.steps).

TerminalFlows = platforms.TerminalFlows
FLOWS = platforms.TERMINAL.flows
# is_welcome, is_main_menu, to_main_menu, open_level_menu and the other
# flows of Flows.names, as plain functions.
globals().update(FLOWS.functions())
