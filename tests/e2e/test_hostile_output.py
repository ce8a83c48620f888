"""What a command prints cannot stop Portalix or type into it, a stop that
could never be continued leaves it running in its own modes, and a signal
during a parameter-file write leaves no part of the line."""
import os
import shlex
import signal
import subprocess
import time

from harness import (PWAD_QUESTION, TestSkip, check, closing_rows, create_parameter_file, have,
                     is_level_menu, open_options_menu, to_main_menu)


def printing(ctx, name, printf_format):
    """A command interpreter stand-in that prints printf_format and ends."""
    return ctx._script(os.path.join(ctx.work, name), "#!/bin/sh\nprintf %s\n" % shlex.quote(printf_format))


def row_of(screen, text):
    found = screen.find(text)
    return found[0] if found is not None else None


# ------------------------------------------------------------ repeats (REP)

def test_repeats_never_hang_and_the_closing_screen_comes(ctx):
    cases = [
        # what the command prints, what must show, what must not
        ("alone", "\\033[b\\033[3bdone\\n", "done", None),
        ("after a scroll at the bottom row", "x\\033[25;1H\\nab\\n\\033[3b|\\n", "bbb|", "xxx"),
        ("with huge counts", "q\\033[99999999999b\\033[2147483647b\\n\\033[40G\\033[4294967298b\\n",
         "q" * 80, None),
    ]
    for name, output, shown, absent in cases:
        sub = ctx.sub(name.replace(" ", "_"))
        s = sub.session().start(env={"COMSPEC": printing(sub, "rep.sh", output)})
        to_main_menu(s)
        s.keys("1")
        final = s.wait_exit(timeout=5)
        check(final.exit_status == 0, "%s: exit status %s" % (name, final.exit_status), final)
        row = row_of(final, shown)
        check(row is not None, "%s: %r on the screen" % (name, shown), final)
        check(absent is None or final.find(absent) is None, "%s: no %r" % (name, absent), final)
        closing_rows(final, row + 1 if name != "with huge counts" else row + 2)


# ----------------------------------------------------- the emulator's answers

def test_answers_to_a_command_s_requests_are_not_typed_into_the_pwad_prompt(ctx):
    # Settings (an unknown one, the pen, the scroll region), the cursor's
    # place at row 1 (read as a key, it would be Ctrl-F3) and the terminal's kind.
    requests = "\\033P$q\"p\\033\\\\\\033P$qm\\033\\\\\\033P$qr\\033\\\\\\033[1;5H\\033[6n\\033[c\\033[25;1Hlisted\\n"
    s = ctx.session().start(env={"COMSPEC": printing(ctx, "requests.sh", requests)})
    to_main_menu(s)
    s.keys("4")
    s.wait_for(lambda x: x.row_text(7) == PWAD_QUESTION[0], "the PWAD question")
    s.line("/d")
    def asked_below_listing(x):
        row = row_of(x, "listed")
        return row is not None and row + 2 <= 25 and [x.row_text(row + 1), x.row_text(row + 2)] == PWAD_QUESTION

    screen = s.wait_for(asked_below_listing, "the question again below the listing")
    typing = row_of(screen, "listed") + 3
    check((screen.cursor_row, screen.cursor_col) == (typing, 1) and screen.row_text(typing) == "",
          "nothing typed at the prompt", screen)
    s.hold_unchanged(screen, seconds=0.5, what="nothing typed at the prompt")
    s.keys("Enter")
    screen = s.wait_text("Got it.")
    row = row_of(screen, "Got it.")
    check(screen.row_text(row) == "Got it. Added" + " " * 15 + ".WAD.", "the empty entry added as .WAD alone",
          screen)


# ------------------------------------------------------------------ stops

def state_of(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rpartition(")")[2].split()[0]


def test_a_stop_no_one_could_continue_leaves_the_program_in_its_modes(ctx):
    # The pane's command: its process group has no parent outside it in
    # the session, so the kernel throws the stop away.
    s = ctx.session().start()
    to_main_menu(s)
    pid = s.program_pid()
    os.kill(pid, signal.SIGTSTP)
    time.sleep(0.2 * ctx.time_scale)
    check(state_of(pid) != "T", "the program was not stopped")
    modes = subprocess.run(["stty", "-F", os.readlink("/proc/%d/fd/0" % pid), "-a"], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT).stdout.decode()
    check(" -icanon" in modes and " -echo" in modes, "the terminal still in the program's modes: %s" % modes)
    s.keys("2")
    s.wait_for(is_level_menu, "the level menu at once, without Enter", timeout=2)


# A parent with job control: the program in a foreground group of its own,
# as a shell starts it, so that a stop really stops it and its parent
# waits; the program's pid in the file given.
JOB_CONTROL = """#!/usr/bin/env python3
import os, signal, sys
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
child = os.fork()
if child == 0:
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpid())
    signal.signal(signal.SIGTTOU, signal.SIG_DFL)
    os.execv(sys.argv[2], sys.argv[2:])
with open(sys.argv[1], "w") as f:
    f.write(str(child))
while True:
    _, status = os.waitpid(child, os.WUNTRACED | os.WCONTINUED)
    if os.WIFEXITED(status) or os.WIFSIGNALED(status):
        sys.exit(os.WEXITSTATUS(status) if os.WIFEXITED(status) else 1)
"""


def test_a_return_from_a_stop_while_a_command_runs_redraws_at_once(ctx):
    # The command prints once and then stays quiet for a long while.
    comspec = ctx._script(os.path.join(ctx.work, "quiet.sh"), '#!/bin/sh\necho "command under way"\nexec sleep 30\n')
    parent = ctx._script(os.path.join(ctx.work, "job_control.py"), JOB_CONTROL)
    pidfile = os.path.join(ctx.work, "program.pid")
    wrapper = ctx._script(os.path.join(ctx.work, "in_job.sh"), "#!/bin/sh\nexec python3 %s %s %s\n" % (
        shlex.quote(parent), shlex.quote(pidfile), shlex.quote(ctx.portalix)))
    s = ctx.session().start(env={"COMSPEC": comspec}, program=wrapper)
    to_main_menu(s)
    s.keys("1")
    s.wait_text("command under way")
    pid = int(ctx.wait_file(lambda: open(pidfile).read() if os.path.exists(pidfile) else None, "the pid"))
    os.kill(pid, signal.SIGTSTP)
    # Stopped, the terminal is the user's again: what is typed shows.
    s.wait_for(lambda x: x.cursor_visible, "the terminal given back at the stop")
    check(state_of(pid) == "T", "the program stopped")
    s.type("typed while stopped")
    s.wait_text("typed while stopped")
    os.kill(pid, signal.SIGCONT)
    screen = s.wait_for(lambda x: not x.contains("typed while stopped") and x.contains("command under way"),
                        "the command's screen drawn again", timeout=2)
    check(screen.find("command under way")[0] >= 7, "the command's output under the main menu", screen)
    os.kill(pid, signal.SIGTERM)


# ------------------------------------------- a signal at the file's write

def traced_and_running(pid):
    with open("/proc/%d/status" % pid) as f:
        traced = "TracerPid:\t0\n" not in f.read()
    return traced and state_of(pid) in ("S", "R")


def test_a_signal_at_the_parameter_file_write_leaves_no_part_of_the_line(ctx):
    if not have("gdb"):
        raise TestSkip("gdb is not installed")
    cases = [("a new file", None), ("an existing file", b"-devparm -fast\r\n")]
    for name, before in cases:
        sub = ctx.sub(name.replace(" ", "_"))
        path = os.path.join(sub.tmp, "PARAMS.TXT")
        if before is not None:
            with open(path, "wb") as f:
                f.write(before)
        s = sub.session().start(shell_after=True)
        to_main_menu(s)
        open_options_menu(s)
        pid = s.program_pid()
        # The program held at the write of the line, then sent SIGTERM
        # there, before a byte of the line is written.
        gdb = subprocess.Popen(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "set pagination off",
                                "-ex", "handle SIGTERM nostop noprint pass", "-ex", "break writev",
                                "-ex", "continue", "-ex", "signal SIGTERM"],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20 * ctx.time_scale
        while not traced_and_running(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        create_parameter_file(s, "params.txt")
        try:
            out = gdb.communicate(timeout=30 * ctx.time_scale)[0].decode(errors="replace")
        except subprocess.TimeoutExpired:
            gdb.kill()
            out = gdb.communicate()[0].decode(errors="replace")
            check(False, "%s: the line never went out in one writev: %s" % (name, out[-600:]))
        check("Breakpoint 1" in out, "%s: the program held at the write: %s" % (name, out[-600:]))
        screen = s.wait_text("rc=", timeout=10)
        check(screen.contains("rc=143"), "%s: ended by SIGTERM" % name, screen)
        if before is None:
            check(not os.path.exists(path), "%s: the file created for the line is gone" % name)
        else:
            with open(path, "rb") as f:
                kept = f.read()
            check(kept == before, "%s: the file as it was: %r" % (name, kept))
