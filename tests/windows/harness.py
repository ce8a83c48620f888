#!/usr/bin/env python3
"""Drives portalix.exe in Wine's console window under Xvfb and reads the
console back.

Each worker of the suite has a Wine of its own (class Wine): a prefix and
its wineserver, started before anything else and outside any terminal
(Wine's background services keep a terminal open when they start inside
one), and an Xvfb display on which the worker's console windows open, one
session at a time. Each Session owns one wineconsole window:

- wineconsole runs console_helper.exe (console_helper.cpp), which connects
  to the harness over TCP and runs RUNTEST.CMD in the same console; asked
  with one byte, it answers with the console's cells (ReadConsoleOutputW),
  attributes, cursor, buffer and window size and modes. The screen is
  judged from the console buffer, never from a rendering of it.
- Keys go in with xdotool (XTEST) into the console window, which has the
  input focus.
- RUNTEST.CMD notes the program's exit code in EXIT.TXT; the helper stays,
  so the last screen stays readable.
- DOOM2.EXE in the test's folder is the helper under another name: a
  stand-in for the game that notes its arguments in ARGS.TXT.

Nothing here sleeps for a fixed time to let something happen: every wait
polls the screen (or the folder) until a condition holds or a deadline
passes, and the failure then shows the last screen seen.
"""
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import time

from common.checks import COLUMNS, ROWS, TestFailure, check  # noqa: F401
from common.glyphs import cp437_code
from common import x_display
from scenarios import platforms
from common.textscreen import AttrCell, AttrScreen
from common.x_display import (LinkedSession, SessionError, end_group, find_file, kill_group, spawn,  # noqa: F401
                               start_xvfb, stop_everything)

HERE = os.path.dirname(os.path.abspath(__file__))

class Cell(AttrCell):
    """One console cell: its character and its attributes (the console's
    bit 7 is a bright background; Portalix never sets it)."""
    __slots__ = ("char", "attr")
    top_bit = "bright bg"

    def __init__(self, char=" ", attr=0x07):
        self.char = char
        self.attr = attr

    @property
    def code(self):
        return cp437_code(self.char)


HEADER = struct.Struct("<24i")
CELLS = struct.Struct("<%dH" % (ROWS * COLUMNS * 2))


class Screen(AttrScreen):
    """One snapshot of the console as console_helper.exe sent it."""

    def __init__(self, data):
        h = HEADER.unpack_from(data)
        cells = CELLS.unpack_from(data, HEADER.size)
        self.cells = [[Cell(chr(cells[(r * COLUMNS + c) * 2]), cells[(r * COLUMNS + c) * 2 + 1])
                       for c in range(COLUMNS)] for r in range(ROWS)]
        self.cursor_col, self.cursor_row = h[0] + 1, h[1] + 1
        self.cursor_visible = bool(h[2])
        self.cursor_size = h[3]
        self.buffer_size = (h[4], h[5])
        self.window = (h[6], h[7], h[8], h[9])
        self.input_mode, self.output_mode, self.text_attributes = h[10], h[11], h[12]
        self.exit_code = None  # filled in by the session from EXIT.TXT
        self.found = {"cursor_visible": bool(h[15]), "cursor_size": h[16], "buffer_size": (h[17], h[18]),
                      "window_size": (h[19], h[20]), "input_mode": h[21], "output_mode": h[22],
                      "text_attributes": h[23]}

    def state(self):
        """The console's state in the terms of self.found."""
        left, top, right, bottom = self.window
        return {"cursor_visible": self.cursor_visible, "cursor_size": self.cursor_size,
                "buffer_size": self.buffer_size, "window_size": (right - left + 1, bottom - top + 1),
                "input_mode": self.input_mode, "output_mode": self.output_mode,
                "text_attributes": self.text_attributes}

    def _state_note(self):
        return ", size %d%%, buffer %dx%d, input mode %#x" % (
            self.cursor_size, self.buffer_size[0], self.buffer_size[1], self.input_mode)


# ---------------------------------------------------------------------------
# Wine for one worker

def _quiet(command, env, timeout=120, log=None):
    """Runs command in a session of its own, with no terminal; its output
    goes to the file log, or nowhere."""
    with open(log or os.devnull, "ab") as out:
        out.write(("$ %s\n" % " ".join(command)).encode() if log else b"")
        out.flush()
        return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                              start_new_session=True, timeout=timeout).returncode


def _tail(log, lines=15):
    try:
        with open(log, "rb") as f:
            return "-- %s --\n%s" % (log, "\n".join(f.read().decode(errors="replace").splitlines()[-lines:]))
    except OSError:
        return ""


class Wine:
    """A Wine prefix of a worker's own, its wineserver running, and the
    Xvfb display the worker's console windows open on: Wine's desktop
    process takes the display of whatever starts it, so the display is
    there first and the services start with it, outside any terminal."""

    def __init__(self, folder):
        self.folder = folder
        self.prefix = os.path.join(folder, "prefix")
        self.xvfb = None
        self.keeper = None
        self.display = None
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env = env

    def start(self, timeout=60.0):
        """The display, then a persistent wineserver before anything else of
        Wine (one that wineboot started would end a few seconds after it, and
        a program could meet it ending), then the prefix, and a first program
        run in it that turns Wine's crash dialog off. What Wine says goes to
        wine-start.log, and a failure shows its end."""
        os.makedirs(self.folder, exist_ok=True)
        self.xvfb, self.display = start_xvfb(os.path.join(self.folder, "xvfb.log"), time.monotonic() + timeout)
        self.env["DISPLAY"] = ":%d" % self.display
        log = os.path.join(self.folder, "wine-start.log")
        _quiet(["wineserver", "-p"], self.env, log=log)
        if _quiet(["wineboot", "-i"], self.env, log=log) != 0:
            raise RuntimeError("wineboot could not make the prefix %s\n%s" % (self.prefix, _tail(log)))
        # A program that crashes fails its test; without this, Wine's crash
        # dialog would also take the keyboard focus from the next tests' windows.
        status = _quiet(["wine", "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog",
                         "/t", "REG_DWORD", "/d", "0", "/f"], self.env, log=log)
        if status != 0:
            raise RuntimeError("wine reg add ended with %s\n%s" % (status, _tail(log)))
        # A program that waits for as long as the Wine is up, on a pipe that
        # is never written. Without one, Wine ends its desktop and services
        # whenever the last program of the prefix has ended, and the next
        # console that comes at that moment waits ten seconds for a desktop
        # before its window shows.
        self.keeper = spawn(["wine", "cmd.exe", "/c", "pause"], env=self.env, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        _quiet(["wineserver", "-k"], self.env, timeout=30)
        if self.keeper is not None:
            end_group(self.keeper)
        if self.xvfb is not None and self.xvfb.poll() is None:
            kill_group(self.xvfb.pid, signal.SIGKILL)
            self.xvfb.wait(timeout=5)

    def path_of(self, unix_path):
        """The Windows name of a Unix path (Wine's drive Z: is /)."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


# ---------------------------------------------------------------------------
# Sessions

class HelperMissing(SessionError):
    """The console came up, or did not, but its helper never connected."""


# Now and then, on a loaded machine, Wine's cmd.exe does not find the
# program it is given although it lies in the folder (9009, "Can't
# recognize"), before the program has run at all: the command is then run
# once more, and RETRIED.TXT says so.
RETRIED = "RETRIED.TXT"


def runtest_cmd(command, env):
    """Runs the command and notes its exit code (the redirection in front,
    so that the digit before it is not taken for a handle)."""
    lines = ["@echo off"] + ["set %s=%s" % kv for kv in env.items()] + [
        command, 'if not "%ERRORLEVEL%"=="9009" goto ran', ">%s echo not found the first time" % RETRIED, command,
        ":ran", ">EXIT.TXT echo rc=%ERRORLEVEL%"]
    return "\r\n".join(lines) + "\r\n"


# A files value: the helper under that name, a stand-in for a program.
STAND_IN = object()


class Session(LinkedSession):
    """One console window running one program from a fresh folder."""

    log_name = "wine.log"

    def __init__(self, ctx):
        super().__init__(ctx)
        self.wine = ctx.paths["wine"]
        self.console = None
        self.port = None
        self.command = None

    def start(self, files=None, command="portalix.exe", env=None, tail=False, user_console=False, starter=False,
              game=True, timeout=20.0):
        """Starts the console with RUNTEST.CMD running command in the test's folder.

        files: {name: bytes or text} put into the folder (a name may hold
        folders) besides portalix.exe and the DOOM2.EXE stand-in; the
        value STAND_IN puts a stand-in there under that name. starter: the
        shipped DOOM2.CMD instead of the stand-in DOOM2.EXE; game: either
        of them at all. env: variables set before
        the command. tail: TAIL.EXE, a stand-in too, becomes the COMSPEC, so
        what the interpreter would get lands in ARGS.TXT. user_console: the
        console is made unlike Portalix's own first (see console_helper.cpp).
        """
        folder = self.ctx.folder
        env = dict(env or {})
        shutil.copy(self.ctx.paths["program"], os.path.join(folder, "portalix.exe"))
        self.harness_files = {"portalix.exe", "RUNTEST.CMD"}
        if game:
            name = "DOOM2.CMD" if starter else "DOOM2.EXE"
            shutil.copy(self.ctx.paths["starter" if starter else "helper"], os.path.join(folder, name))
            self.harness_files.add(name)
        if game and starter:  # DOOM2.CMD starts the starter's program beside it
            shutil.copy(self.ctx.paths["starter_program"], os.path.join(folder, "portalix-doom2.exe"))
            self.harness_files.add("portalix-doom2.exe")
        self.command = command
        if tail:
            shutil.copy(self.ctx.paths["helper"], os.path.join(folder, "TAIL.EXE"))
            env["COMSPEC"] = self.wine.path_of(os.path.join(folder, "TAIL.EXE"))
            self.harness_files.add("TAIL.EXE")
        with open(os.path.join(folder, "RUNTEST.CMD"), "w", newline="") as f:
            f.write(runtest_cmd(command, env))
        for name, content in (files or {}).items():
            path = os.path.join(folder, *name.split("\\"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if content is STAND_IN:
                shutil.copy(self.ctx.paths["helper"], path)
                continue
            if isinstance(content, str):
                content = content.replace("\n", "\r\n").encode("cp437")
            with open(path, "wb") as f:
                f.write(content)
        self.display = self.wine.display
        # Now and then (about one start in a few hundred, more under load)
        # wineconsole comes up without ever starting the helper, or ends at
        # once. The command has not run then, so a fresh console is started
        # in its place, once.
        for attempt in (1, 2):
            try:
                self._open_console(user_console, time.monotonic() + timeout * self.ctx.time_scale / 2)
                break
            except HelperMissing:
                if attempt == 2:
                    raise
                self.ctx.log("the console helper did not connect: a second console")
                self.kill()
        self.window = self._focus_window(["--name", "^portalix-test-%d$" % self.port], "console",
                                         time.monotonic() + timeout * self.ctx.time_scale / 2)
        return self

    def _open_console(self, user_console, deadline):
        """A wineconsole window with the helper in it, connected."""
        folder = self.ctx.folder
        self.port = self._listen()
        command_line = (["wineconsole", self.ctx.paths["helper"], str(self.port)] +
                        (["--user-console"] if user_console else []) + ["cmd", "/c", "RUNTEST.CMD"])
        self.ctx.log("wineconsole: " + " ".join(command_line))
        self.console = spawn(self._limited(command_line), env=self.wine.env, cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=open(os.path.join(self.ctx.work, "wine.log"), "ab"), stderr=subprocess.STDOUT)
        self.conn = self._accept(
            self.console, deadline,
            lambda status: HelperMissing("wineconsole ended (status %s) before the helper connected\n%s" % (
                status, self.log_tail())),
            lambda: HelperMissing("the console helper did not connect in time\n" + self.log_tail()))

    def kill(self):
        if self.file_bytes(RETRIED) is not None:
            self.ctx.log("cmd.exe did not find %s the first time and ran it again" % self.command)
        self._close_link()
        if self.console is not None:
            end_group(self.console)
        self.console = None

    # -- reading the console -----------------------------------------------------
    def screen(self, timeout=5.0):
        # The exit code before the cells: a screen that comes with one is
        # the one the program left, never one from before its end.
        exit_code = self.exit_code()
        size = HEADER.size + CELLS.size
        self.conn.settimeout(timeout * self.ctx.time_scale)
        try:
            self.conn.sendall(b"d")
            data = b""
            while len(data) < size:
                chunk = self.conn.recv(size - len(data))
                if not chunk:
                    raise SessionError("the console helper closed its connection\n" + self.log_tail())
                data += chunk
        except socket.timeout:
            raise SessionError("no answer from the console helper in time\n" + self.log_tail())
        screen = Screen(data)
        screen.exit_code = exit_code
        return screen

    def wait_exit(self, timeout=5.0):
        """Waits until the program has ended; returns the screen it left."""
        return self.wait_for(lambda s: s.exit_code is not None, "the program to end", timeout)

    def hold_key(self, letter, repeats):
        """The letter key held down for repeats repeats, in one key record, as
        the console counts repeats that come faster than they are read."""
        self.conn.settimeout(5.0 * self.ctx.time_scale)
        self.conn.sendall(b"r" + letter.encode("ascii") + bytes([repeats]))
        if self.conn.recv(1) != b"r":
            raise SessionError("the console helper did not put the key in\n" + self.log_tail())

    def exit_code(self):
        """The program's exit code once RUNTEST.CMD has noted it, else None."""
        data = self.file_bytes("EXIT.TXT")
        m = re.match(rb"rc=(-?\d+)", data or b"")
        return int(m.group(1)) if m else None

    # -- the program's files -------------------------------------------------------
    def file_bytes(self, name):
        """The bytes of a file in the test's folder (name without regard to case), or None."""
        return find_file(self.ctx.folder, name)

    def doom2_args(self):
        """The arguments the DOOM2.EXE stand-in received, or None if it never ran."""
        data = self.file_bytes("ARGS.TXT")
        return None if data is None else data.decode("utf-8").split()

    def tail(self):
        """What TAIL.EXE, the COMSPEC, received after its name, or None if it never ran."""
        data = self.file_bytes("ARGS.TXT")
        return None if data is None else data.decode("utf-8")

    # The shared scenarios' names for the two.
    game_args = doom2_args
    handed_over = tail

    def user_files(self):
        """The names in the folder other than those the harness put there."""
        ours = self.harness_files | {"EXIT.TXT", RETRIED}
        return sorted(e for e in os.listdir(self.ctx.folder) if e not in ours)

# ---------------------------------------------------------------------------
# Per-test context: the folder the program runs in, a folder for the
# harness's own files


class Context(x_display.Context):
    session_class = Session
    platform = platforms.WINDOWS

    def play(self, files=None, tail=False, env=None, users_console=False, output=None, game=True):
        command = "portalix.exe" + (" >" + output if output else "")
        return self.session().start(files=files, command=command, tail=tail, env=env, user_console=users_console,
                                    game=game)
