"""The real program on a pseudo-terminal that this test plays itself, so
that the answers to Portalix's start-up question can come late or split
over reads, as over a slow link or from a terminal started cold (tmux
answers at once and in one piece); and in tmux behind a relay that
answers the question as xterm does.

Run as a program (python3 test_terminal_answers.py --answer-as-xterm
PROGRAM), this file is that relay."""
import fcntl
import os
import select
import shlex
import struct
import subprocess
import sys
import termios
import time
import tty

from harness import check, is_main_menu, serial, wait_welcome

QUESTION = b"\x1b[?u\x1b[?1036$p\x1b[c"  # key reporting?, metaSendsEscape?, then the device attributes
ENABLE = b"\x1b[>25u"
DISABLE = b"\x1b[<u"
MAIN_MENU_TEXT = b"Exit Portalix."
WELCOME_TEXT = b"Press a key to get on with it."
# xterm's answers in its default set-up: metaSendsEscape reset, and the
# device attributes of a VT420, 35 bytes.
XTERM_ANSWER = b"\x1b[?1036;2$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"


class PtyRun:
    """Portalix with a pseudo-terminal of 80x25 as its controlling terminal;
    env: variables besides (or instead of) PATH, HOME, TERM, LANG and COMSPEC."""

    def __init__(self, ctx, env=None):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.modes_before = termios.tcgetattr(self.slave)
        self.output = b""
        variables = {"PATH": "/usr/bin:/bin", "HOME": ctx.home, "TERM": "xterm", "LANG": "C.UTF-8",
                     "COMSPEC": ctx.recorder()}
        variables.update(env or {})
        self.process = subprocess.Popen(
            [ctx.portalix], stdin=self.slave, stdout=self.slave, stderr=self.slave, cwd=ctx.tmp, env=variables,
            start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        ctx.children.append(self)

    def send(self, data):
        os.write(self.master, data)

    def _read(self, until):
        while True:
            left = until - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                return
            self.output += os.read(self.master, 65536)
            return

    def wait_output(self, text, timeout=3.0, after=0):
        """Reads until text is in the output from offset after on."""
        until = time.monotonic() + timeout
        while self.output.find(text, after) < 0:
            check(time.monotonic() < until, "%r never came; output: %r" % (text, self.output[after:][-400:]))
            self._read(until)
        return self.output.find(text, after)

    def output_for(self, seconds):
        """What the program writes over the next seconds."""
        start = len(self.output)
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            self._read(until)
        return self.output[start:]

    def to_main_menu(self):
        """From the welcome screen to the main menu, a key at a time until it
        shows; the offset in the output where the main menu's drawing began."""
        self.wait_output(WELCOME_TEXT)
        shown = len(self.output)
        until = time.monotonic() + 5
        while b"Exit Portalix." not in self.output[shown:]:
            check(time.monotonic() < until, "the main menu never came")
            self.send(b"x")
            self.output_for(0.3)
        return shown

    def wait_exit(self, timeout=3.0):
        until = time.monotonic() + timeout
        while self.process.poll() is None:
            check(time.monotonic() < until, "the program did not end")
            self._read(min(until, time.monotonic() + 0.05))
        self.output_for(0.05)
        return self.process.returncode

    def check_modes_restored(self):
        after = termios.tcgetattr(self.slave)
        names = ["iflag", "oflag", "cflag", "lflag"]
        for name, before_value, after_value in zip(names, self.modes_before[:4], after[:4]):
            check(before_value == after_value, "c_%s after the end: %#x, before the start %#x" % (
                name, after_value, before_value))

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


@serial
def test_an_answer_split_over_reads_chooses_nothing(ctx):
    run = PtyRun(ctx)
    run.wait_output(QUESTION)
    asked = time.monotonic()
    run.wait_output(WELCOME_TEXT)
    # The device-attributes answer, as late as a cold terminal's, its ESC
    # first and the rest 60 ms later, within the Esc wait: taken as keys,
    # the ESC and "[" would end the welcome's two waits and the "6" would
    # choose Exit.
    time.sleep(max(0.0, asked + 0.2 - time.monotonic()))
    run.send(b"\x1b")
    time.sleep(0.06)
    run.send(b"[?62;22c")
    later = run.output_for(1.5)
    check(run.process.poll() is None, "the program ended: the answer was taken as keys (%r)" % later)
    check(MAIN_MENU_TEXT not in later, "the welcome screen was left without a key: %r" % later)
    check(ENABLE not in run.output, "key reporting turned on though the terminal has none")
    run.send(b"x")
    run.wait_output(MAIN_MENU_TEXT, after=len(run.output))
    run.send(b"6")
    check(run.wait_exit() == 0, "exit status after Exit: %s" % run.process.returncode)
    run.check_modes_restored()


@serial
def test_a_late_answer_turns_the_key_reporting_on_until_the_end(ctx):
    run = PtyRun(ctx)
    run.wait_output(QUESTION)
    asked = time.monotonic()
    run.wait_output(WELCOME_TEXT)
    # A cold terminal has been seen to answer 146-234 ms after the question.
    time.sleep(max(0.0, asked + 0.25 - time.monotonic()))
    run.send(b"\x1b[?1u\x1b[?62;22c")
    enabled = run.wait_output(ENABLE, timeout=1.0)
    # Shift alone, as the reporting sends it, ends each of the welcome's
    # two waits; then "6", also as the reporting sends it, chooses Exit.
    for _ in range(2):
        run.send(b"\x1b[57441u")
        time.sleep(0.05)
    run.wait_output(MAIN_MENU_TEXT, after=enabled)
    run.send(b"\x1b[54u")
    check(run.wait_exit() == 0, "exit status after Exit: %s" % run.process.returncode)
    check(run.output.rfind(DISABLE) > enabled, "the key reporting was not turned off at the end: %r" %
          run.output[enabled:][-200:])
    check(run.output.rfind(b"\x1b[?25h") > enabled, "the cursor was not shown again at the end")
    run.check_modes_restored()


@serial
def test_esc_leaves_the_welcome_screen_at_once_where_the_terminal_answers_as_xterm(ctx):
    relay = os.path.join(ctx.work, "answer-as-xterm.sh")
    with open(relay, "w") as f:
        here = os.path.dirname(os.path.abspath(__file__))
        f.write("#!/bin/sh\nPYTHONPATH=%s exec python3 -B %s --answer-as-xterm %s\n" % (
            shlex.quote(here + ":" + os.path.dirname(here)), shlex.quote(os.path.abspath(__file__)),
            shlex.quote(ctx.portalix)))
    os.chmod(relay, 0o755)
    started = time.monotonic()
    s = ctx.session().start(program=relay)
    wait_welcome(s)
    # After the first, timed wait of one second: the Esc ends the second.
    time.sleep(max(0.0, started + 1.5 - time.monotonic()))
    s.keys("Escape")
    sent = time.monotonic()
    s.wait_for(is_main_menu, "the main menu right after Esc", timeout=0.6)
    ctx.log("main menu %.0f ms after Esc" % ((time.monotonic() - sent) * 1000))
    s.keys("6")
    screen = s.wait_exit()
    check(screen.exit_status == 0, "exit status %s" % screen.exit_status, screen)


def answer_as_xterm(program):
    """Portalix on a pseudo-terminal of its own; what it writes goes on to
    this terminal but for the start-up question, which is answered here as
    xterm answers it; what this terminal sends goes on to it."""
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8))
    child = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    modes = termios.tcgetattr(0)
    tty.setraw(0)
    held = b""
    try:
        while True:
            ready = select.select([0, master], [], [])[0]
            if 0 in ready:
                os.write(master, os.read(0, 4096))
            if master in ready:
                try:
                    held += os.read(master, 65536)
                except OSError:  # the program has ended
                    break
                if QUESTION in held:
                    held = held.replace(QUESTION, b"")
                    os.write(master, XTERM_ANSWER)
                # Keep back what may be the start of a question split over reads.
                keep = next((n for n in range(len(QUESTION) - 1, 0, -1) if held.endswith(QUESTION[:n])), 0)
                os.write(1, held[:len(held) - keep])
                held = held[len(held) - keep:]
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, modes)
    return child.wait()


if __name__ == "__main__" and sys.argv[1:2] == ["--answer-as-xterm"]:
    sys.exit(answer_as_xterm(sys.argv[2]))


def read_trace(path):
    """The records of a trace file, as (direction, bytes), the lines that
    go on with a record joined to it; see PORTALIX_TRACE in portalix(1)."""
    records = []
    with open(path, "rb") as f:
        for line in f.read().decode("ascii").split("\n"):
            if not line or line.startswith("#"):
                continue
            mark = min(i for i in (line.find("<"), line.find(">")) if i >= 0)
            data = _unescape(line[mark + 3:])
            if line[mark + 1] == "+":
                records[-1] = (records[-1][0], records[-1][1] + data)
            else:
                records.append((line[mark], data))
    return records


def _unescape(text):
    out = bytearray()
    i = 0
    while i < len(text):
        if text[i] != "\\":
            out.append(ord(text[i]))
            i += 1
        elif text[i + 1] == "x":
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            out.append({"e": 0x1b, "r": 0x0d, "n": 0x0a, "t": 0x09}.get(text[i + 1], ord(text[i + 1])))
            i += 2
    return bytes(out)


@serial
def test_the_trace_holds_every_byte_read_and_written_also_while_a_command_runs(ctx):
    trace = os.path.join(ctx.work, "terminal.trace")
    typed = os.path.join(ctx.work, "typed.txt")
    command = os.path.join(ctx.work, "reads-a-line.sh")
    with open(command, "w") as f:
        f.write("#!/bin/sh\nIFS= read -r line\nprintf '%%s' \"$line\" > %s\n" % shlex.quote(typed))
    os.chmod(command, 0o755)
    run = PtyRun(ctx, {"PORTALIX_TRACE": trace, "COMSPEC": command})
    run.wait_output(QUESTION)
    run.send(XTERM_ANSWER)
    run.wait_output(WELCOME_TEXT)
    run.send(b"x")
    time.sleep(0.1)
    run.send(b"x")
    run.wait_output(MAIN_MENU_TEXT)
    run.send(b"1")
    time.sleep(0.5)  # the command is waiting for its line
    run.send(b"abc\r")
    until = time.monotonic() + 3.0
    while not os.path.exists(typed):
        check(time.monotonic() < until, "the command never got its line")
        run.output_for(0.05)
    check(run.wait_exit() == 0, "exit status after the command: %s" % run.process.returncode)
    records = read_trace(trace)
    written = b"".join(data for direction, data in records if direction == ">")
    read = [data for direction, data in records if direction == "<"]
    check(records[0][0] == ">" and QUESTION in records[0][1] and WELCOME_TEXT in records[0][1],
          "the first record is not the start's write: %r" % (records[0],))
    check(written == run.output, "the trace's writes differ from what the terminal got")
    # The keys typed into the command were read by the command runner.
    check(b"".join(read) == XTERM_ANSWER + b"xx1abc\r", "the trace's reads: %r" % read)
