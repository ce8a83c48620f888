#!/usr/bin/env python3
"""Drives a DOS program inside DOSBox under Xvfb and reads its screen back.

Each Session owns one Xvfb server on a display of its own, one DOSBox
with a generated dosbox.conf and a fresh folder mounted as drive C:, and
one TCP connection on which DOSBox's null-modem COM1 talks to the harness.

- Keys go in with xdotool (XTEST) into the DOSBox window, which has the
  input focus on its own display.
- The screen comes back from SCRSEND.COM, a resident helper started before
  the program: the harness writes a request byte into the serial line and the helper
  answers from the serial interrupt with the 80x25 text cells of B800:0000,
  the CRTC cursor and a few BIOS bytes (see scrsend.S for the format).
- The program runs from RUNTEST.BAT, which notes its exit code in EXIT.TXT
  and then waits in IDLE.COM, printing nothing, so the last screen the
  program left stays readable.

Nothing here sleeps for a fixed time to let something happen: every wait
polls the screen (or the C: folder) until a condition holds or a deadline
passes, and the failure then shows the last screen seen.
"""
import os
import re
import shutil
import socket
import subprocess
import time

from common.checks import (COLUMNS, ROWS, TestFailure, TestSkip, check, check_attr, check_rows,  # noqa: F401
                           serial)
from common.glyphs import GLYPHS
from common import x_display
from scenarios import platforms
from common.textscreen import AttrCell, AttrScreen
from common.x_display import (LinkedSession, SessionError, end_group, find_file, spawn, start_xvfb,  # noqa: F401
                               stop_everything)
from common.x_display import x_env as x_env_of

HERE = os.path.dirname(os.path.abspath(__file__))


class Cell(AttrCell):
    """One character cell: its byte and its attribute byte."""
    __slots__ = ("code", "attr")

    def __init__(self, code=32, attr=0x07):
        self.code = code
        self.attr = attr

    @property
    def char(self):
        return GLYPHS[self.code]


class Screen(AttrScreen):
    """One snapshot of the display as SCRSEND.COM sent it."""

    def __init__(self, info, chars, attrs):
        self.info = info
        self.cells = [[Cell(chars[r * COLUMNS + c], attrs[r * COLUMNS + c]) for c in range(COLUMNS)]
                      for r in range(ROWS)]
        crtc = info["crtc"]
        start = (crtc[2] << 8) | crtc[3]
        location = ((crtc[4] << 8) | crtc[5]) - start
        self.cursor_row = location // COLUMNS + 1
        self.cursor_col = location % COLUMNS + 1
        self.cursor_shape = (crtc[0] & 0x1F, crtc[1] & 0x1F)
        self.cursor_visible = (not crtc[0] & 0x20 and self.cursor_shape[0] <= self.cursor_shape[1]
                               and 0 <= location < ROWS * COLUMNS)
        self.exit_code = None  # filled in by the session once the program has ended

    def _state_note(self):
        return ", shape %d-%d, mode %02Xh%s" % (
            self.cursor_shape[0], self.cursor_shape[1], self.info["mode"],
            ", ended with exit code %s" % self.exit_code if self.exit_code is not None else "")


# ---------------------------------------------------------------------------
# The helper programs, assembled with GNU as for 16-bit real mode

HELPERS = ("scrsend", "idle", "devtest", "tail", "vecs")


def build_helpers(out_dir):
    """Assembles SCRSEND.COM, IDLE.COM, DEVTEST.COM and TAIL.COM into out_dir."""
    os.makedirs(out_dir, exist_ok=True)
    for name in HELPERS:
        obj = os.path.join(out_dir, name + ".o")
        com = os.path.join(out_dir, name.upper() + ".COM")
        for command in (["as", "--32", "-o", obj, os.path.join(HERE, name + ".S")],
                        ["ld", "-m", "elf_i386", "-T", os.path.join(HERE, "com.ld"), "-o", com, obj]):
            proc = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            if proc.returncode != 0:
                raise RuntimeError("%s failed:\n%s" % (" ".join(command), proc.stdout.decode(errors="replace")))
    return {name: os.path.join(out_dir, name.upper() + ".COM") for name in HELPERS}


# ---------------------------------------------------------------------------
# DOSBox sessions

DOSBOX_CONF = """\
[sdl]
fullscreen=false
output=surface
usescancodes=false
waitonerror=false
autolock=false

[dosbox]
machine=svga_s3
memsize=16
captures={work}

[render]
frameskip=0
aspect=false
scaler=none

[cpu]
core=normal
cputype=auto
cycles={cycles}

[mixer]
nosound=true

[midi]
mpu401=none
mididevice=none

[sblaster]
sbtype=none

[gus]
gus=false

[speaker]
pcspeaker=false
tandy=off
disney=false

[joystick]
joysticktype=none

[serial]
serial1=nullmodem server:127.0.0.1 port:{port} transparent:1 rxdelay:0 txdelay:1
serial2=disabled
serial3=disabled
serial4=disabled

[dos]
xms=true
ems=true
umb=true
keyboardlayout=none

[ipx]
ipx=false

[autoexec]
"""

# Runs the program, notes its exit code for the harness, runs the lines
# after and then waits without printing anything. EXIT.TXT is written only once the program has
# ended ("rc=N" for 0 to 15, "rc=16+" above); READY.TXT tells the harness
# that the screen helper is in place.
def runtest_bat(command, env=None, after=()):
    lines = ["@ECHO OFF", "SCRSEND", "ECHO ready>READY.TXT"]
    lines += ["SET %s=%s" % kv for kv in (env or {}).items()]
    lines += [command]
    lines += ["IF ERRORLEVEL %d GOTO rc%d" % (n, n) for n in range(16, 0, -1)]
    lines += ["ECHO rc=0>EXIT.TXT", "GOTO idle"]
    for n in range(1, 17):
        lines += [":rc%d" % n, "ECHO rc=%s>EXIT.TXT" % (n if n < 16 else "16+"), "GOTO idle"]
    lines += [":idle"] + list(after) + ["IDLE"]
    return "\n".join(lines) + "\n"


# The game stand-in: notes its arguments in ARGS.TXT, one a line (SHIFT
# reaches past the ninth), and says that it ran. ARGS.TXT appears whole,
# by a rename. (DOSBox applies a redirection to the whole line, even
# behind an IF, so the loop has no redirection but the ECHO's own.)
DOOM2_BAT = """\
@ECHO OFF
:next
IF "%1"=="" GOTO done
ECHO %1>>ARGS.TMP
SHIFT
GOTO next
:done
REN ARGS.TMP ARGS.TXT
ECHO DOOM2 stand-in ran
"""

class Session(LinkedSession):
    """One DOSBox running one program from a fresh drive C:."""
    log_name = "dosbox.log"

    def __init__(self, ctx):
        super().__init__(ctx)
        self.xvfb = None
        self.dosbox = None
        self.buffer = b""
        self.request = 0
        self.last = None
        self.program_name = None
        self.cycles = ctx.paths.get("cycles", "fixed 20000")

    # -- start and stop ------------------------------------------------------
    def start(self, program=None, files=None, command=None, env=None, tail=False, timeout=20.0, autoexec=None,
              game=True, after=()):
        """Starts DOSBox with the program (default: PORTALIX.COM) on drive C:.

        files: {name: bytes or text} put into C: besides the program, the
        helpers and DOOM2.BAT (none without game). command: the line RUNTEST.BAT runs instead of
        the program's own name (for example to redirect its output).
        env: variables SET before the program starts. tail: put TAIL.COM on
        C: and make it the COMSPEC, so the command tail handed to the
        interpreter lands in TAIL.BIN. autoexec: DOSBox's start-up lines
        from elsewhere (setup/run-dos.sh) in place of mounting C: and
        copying the program there: every line but the last runs as DOSBox
        starts, and RUNTEST.BAT runs the last, which starts the program.
        after: lines RUNTEST.BAT runs once the exit code is noted.
        """
        program = program or self.ctx.paths["program"]
        drive = self.ctx.folder
        self.program_name = os.path.basename(program).upper()
        self.harness_files = {"RUNTEST.BAT"} | ({"DOOM2.BAT"} if game else set())
        if autoexec is None:
            self.harness_files.add(self.program_name)
            shutil.copy(program, os.path.join(drive, self.program_name))
            autoexec = ["mount c \"%s\"" % drive, "c:", command or os.path.splitext(self.program_name)[0]]
        elif command is not None:
            raise TestFailure("a start with autoexec lines starts the program with their last line")
        env = dict(env or {})
        helpers = ["scrsend", "idle"]
        if tail:
            helpers.append("tail")
            env["COMSPEC"] = "C:\\TAIL.COM"
        for name in helpers:
            shutil.copy(self.ctx.paths["helpers"][name], os.path.join(drive, name.upper() + ".COM"))
            self.harness_files.add(name.upper() + ".COM")
        self._write(os.path.join(drive, "RUNTEST.BAT"), runtest_bat(autoexec[-1], env, after))
        if game:
            self._write(os.path.join(drive, "DOOM2.BAT"), DOOM2_BAT)
        for name, content in (files or {}).items():
            self._write(os.path.join(drive, name), content)
        deadline = time.monotonic() + timeout * self.ctx.time_scale
        self.xvfb, self.display = start_xvfb(os.path.join(self.ctx.work, "xvfb.log"), deadline, self._limited)
        self.ctx.log("Xvfb on display :%d" % self.display)
        port = self._listen()
        conf = os.path.join(self.ctx.work, "dosbox.conf")
        self._write(conf, DOSBOX_CONF.format(port=port, cycles=self.cycles, work=self.ctx.work), dos=False)
        x_env = x_env_of(self.display)
        x_env.update({"HOME": self.ctx.work, "SDL_AUDIODRIVER": "dummy"})
        command_line = ["dosbox", "-conf", conf, "-noconsole"]
        for line in autoexec[:-1] + ["RUNTEST"]:
            command_line += ["-c", line]
        self.ctx.log("dosbox: " + " ".join(command_line))
        self.dosbox = spawn(self._limited(command_line), env=x_env, stdin=subprocess.DEVNULL,
                            stdout=open(os.path.join(self.ctx.work, "dosbox.log"), "wb"),
                            stderr=subprocess.STDOUT)
        self.conn = self._accept(
            self.dosbox, deadline,
            lambda status: SessionError("DOSBox ended (status %s) before it opened its serial line\n%s" % (
                status, self.log_tail())),
            lambda: SessionError("DOSBox did not connect its serial line in time\n" + self.log_tail()))
        self.window = self._focus_window(["--class", "dosbox"], "DOSBox", deadline)
        self.ctx.wait_file(lambda: self.file_bytes("READY.TXT"), "the screen helper to be installed",
                           timeout=max(1.0, deadline - time.monotonic()))
        return self

    def _write(self, path, content, dos=True):
        if isinstance(content, str):
            if dos:
                content = content.replace("\r\n", "\n").replace("\n", "\r\n")
            content = content.encode("cp437")
        with open(path, "wb") as f:
            f.write(content)

    def _log_kept(self, line):
        return not line.startswith("ALSA lib")

    def kill(self):
        self._close_link()
        for proc in (self.dosbox, self.xvfb):
            if proc is not None:
                end_group(proc)
        self.dosbox = self.xvfb = None

    # -- reading the screen ----------------------------------------------------
    def _take(self, count, deadline):
        while len(self.buffer) < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise socket.timeout()
            self.conn.settimeout(left)
            chunk = self.conn.recv(65536)
            if not chunk:
                raise SessionError("DOSBox closed its serial line\n" + self.log_tail())
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def _plane(self, deadline):
        out = bytearray()
        while len(out) < ROWS * COLUMNS:
            c = self._take(1, deadline)[0]
            out += self._take(c + 1, deadline) if c < 128 else self._take(1, deadline) * (c - 125)
        if len(out) != ROWS * COLUMNS:
            raise ValueError("a packed plane overran its 2000 cells")
        return bytes(out)

    def _snapshot(self, request, deadline):
        """Reads answers until the one to request; earlier ones came too late for theirs."""
        while True:
            while self._take(1, deadline) != b"P":
                pass
            if self._take(2, deadline) != b"XS":
                continue
            answered = self._take(1, deadline)[0]
            screen = self._snapshot_body(deadline)
            if answered == request:
                return screen

    def _snapshot_body(self, deadline):
        head = self._take(13, deadline)
        info = {"mode": head[0], "columns": head[1] | (head[2] << 8), "rows": head[3] + 1,
                "bios_cursor": (head[5] + 1, head[4] + 1), "page": head[6], "crtc": list(head[7:13])}
        chars = self._plane(deadline)
        attrs = self._plane(deadline)
        trailer = self._take(4, deadline)
        if trailer[:3] != b"END" or (sum(chars) + sum(attrs)) & 0xFF != trailer[3]:
            raise ValueError("bad snapshot trailer")
        return Screen(info, chars, attrs)

    def screen(self, timeout=5.0):
        """A fresh snapshot of the display (asking again when an answer is lost)."""
        deadline = time.monotonic() + timeout * self.ctx.time_scale
        while True:
            self.request = self.request % 255 + 1
            self.conn.sendall(bytes([self.request]))
            try:
                screen = self._snapshot(self.request, min(deadline, time.monotonic() + 1.0 * self.ctx.time_scale))
                break
            except ValueError as e:
                self.ctx.log("snapshot dropped: %s" % e)
                self.buffer = b""
            except socket.timeout:
                pass
            if time.monotonic() > deadline:
                raise SessionError("no screen snapshot from DOSBox in time\n" + self.log_tail())
        screen.exit_code = self.exit_code()
        self.last = screen
        return screen

    def wait_exit(self, timeout=5.0):
        """Waits until the program has ended; returns the screen it left."""
        try:
            self.ctx.wait_file(self.exit_code, "the program to end", timeout)
        except TestFailure as e:
            raise TestFailure("%s\n%s" % (e, self.screen().dump()))
        return self.screen()

    # -- the program's files ---------------------------------------------------
    def file_bytes(self, name):
        """The bytes of a file on drive C: (name matched without regard to case), or None."""
        return find_file(self.ctx.folder, name)

    def exit_code(self):
        """The program's exit code once RUNTEST.BAT has noted it, else None."""
        data = self.file_bytes("EXIT.TXT")
        if data is None:
            return None
        m = re.match(rb"rc=(\d+)", data)
        return int(m.group(1)) if m else -1  # 16 stands for 16 or more

    def doom2_args(self):
        """The arguments the DOOM2.BAT stand-in received, or None if it never ran."""
        data = self.file_bytes("ARGS.TXT")
        if data is None:
            return None
        return [line for line in data.decode("cp437").split("\r\n") if line.strip()]

    def tail(self):
        """The command tail TAIL.COM received (length byte to CR), or None if it never ran."""
        return self.file_bytes("TAIL.BIN")

    # The shared scenarios' names for the two.
    game_args = doom2_args
    handed_over = tail

    def user_files(self):
        """The names on drive C: other than those the harness put there."""
        ours = self.harness_files | {"READY.TXT", "EXIT.TXT"}
        return sorted(e for e in os.listdir(self.ctx.folder) if e not in ours)


# ---------------------------------------------------------------------------
# Per-test context: drive C: and a folder for the harness's own files


class Context(x_display.Context):
    session_class = Session
    platform = platforms.DOS

    def play(self, files=None, tail=False, env=None, users_console=False, output=None, game=True):
        """x_display.Context.play; output: a file on C: for the program's
        standard output; game: the DOOM2 stand-in on C:."""
        command = "PORTALIX >" + output if output else None
        return self.session().start(files=files, command=command, tail=tail, env=env, game=game)
