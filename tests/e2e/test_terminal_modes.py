"""What the program sets on the user's terminal and how it reads it: the
keypad's application mode while it runs (and not after), the sixteen
colours under a direct-colour entry, Esc and a key typed apart, a terminfo
entry that is a FIFO, and the locale's character set."""
import os
import signal
import subprocess
import time

from harness import (FAILURE_EXIT, HIT_ANY_KEY, LEVEL_PROMPT, LEVEL_PROMPT_ROW, check, check_welcome,
                     is_main_menu, open_level_menu, serial, terminal_type, to_main_menu, wait_welcome)
from test_terminal_answers import PtyRun

LATIN1_LOCALE = "en_US.ISO-8859-1"


def keypad_flags(s):
    """tmux's cursor-key and keypad application modes of the pane, as "11" for both on."""
    return s.tmux("display-message", "-p", "-t", "t", "#{keypad_cursor_flag}#{keypad_flag}").strip()


def at_level_prompt(s, text):
    return s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT + text),
                      "%r at the level prompt" % text)


def test_keypad_mode_while_running_and_given_back_at_the_end(ctx):
    """The entry's smkx at the start, the keys then decoded as the terminal
    sends them in that mode, and rmkx at the end."""
    s = ctx.session().start(shell_after=True)
    wait_welcome(s)
    check(keypad_flags(s) == "11", "keypad modes while running: %s, expected both on" % keypad_flags(s))
    to_main_menu(s)
    open_level_menu(s)
    s.type("123")
    at_level_prompt(s, "123")
    s.keys("Home", "Delete", "End", "Left", "Insert", "9")
    at_level_prompt(s, "293")
    s.keys("Home", "Right", "C-End")
    at_level_prompt(s, "2")
    s.keys("Enter")
    s.wait_for(is_main_menu, "the main menu after level 2")
    s.keys("6")
    check_given_back(s, "rc=0")


def check_given_back(s, status_line):
    s.wait_for(lambda x: any(x.row_text(r).startswith(status_line) for r in range(1, 26)),
               "%s from the shell" % status_line)
    check(keypad_flags(s) == "00", "keypad modes after the end: %s, expected both off" % keypad_flags(s))


def test_the_keypad_mode_is_given_back_after_a_break_and_a_signal(ctx):
    for end in ("break", "signal"):
        s = ctx.sub(end).session().start(shell_after=True)
        to_main_menu(s)
        open_level_menu(s)
        check(keypad_flags(s) == "11", "keypad modes while running: %s" % keypad_flags(s))
        if end == "break":
            s.keys("C-c")
            s.wait_for(lambda x: any(x.row_text(r) == HIT_ANY_KEY for r in range(1, 26)), "the exit prompt")
            time.sleep(0.3)  # keys during the prompt's pause are discarded
            s.keys("x")
            check_given_back(s, "rc=%d" % FAILURE_EXIT)
        else:
            os.kill(s.program_pid(), signal.SIGTERM)
            check_given_back(s, "rc=%d" % (128 + signal.SIGTERM))


def test_direct_colour_entry_shows_the_sixteen_colours(ctx):
    """xterm-direct's setaf takes RGB values: the bright colours must not
    go through it as the numbers 8 to 15 (which are nearly black)."""
    s = ctx.session().start(env={"TERM": "xterm-direct"})
    screen = wait_welcome(s)
    check_welcome(screen)
    check("38:2" not in screen.raw and "38;2" not in screen.raw, "RGB colours on the welcome screen", screen)


@serial
def test_esc_then_a_key_typed_apart_are_two_keys(ctx):
    """Esc, then 100 ms later a digit: Esc empties the line and the digit is
    typed. Alt with the digit, which a terminal writes in one go, only beeps."""
    s = ctx.session().start()
    to_main_menu(s)
    open_level_menu(s)
    s.type("12")
    at_level_prompt(s, "12")
    s.keys("Escape")
    time.sleep(0.1)
    s.type("3")
    screen = at_level_prompt(s, "3")
    s.keys("M-4")
    s.hold_unchanged(screen, 0.4, "Alt-4 typed in one write types nothing")


def test_a_fifo_as_the_terminfo_entry_does_not_hold_the_start(ctx):
    folder = os.path.join(ctx.work, "terminfo")
    term = terminal_type()
    for initial in (term[0], "%02x" % ord(term[0])):
        os.makedirs(os.path.join(folder, initial))
        os.mkfifo(os.path.join(folder, initial, term))
    s = ctx.session().start(env={"TERMINFO": folder})
    check_welcome(wait_welcome(s))


def _locale_installed(name):
    listed = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, check=True).stdout.decode().split()
    wanted = name.lower().replace("-", "")
    check(any(entry.lower().replace("-", "") == wanted for entry in listed),
          "the locale %s is not installed (the test command generates it)" % name)


def _to_level_prompt(run):
    """From the welcome screen on a PtyRun to the level menu's prompt."""
    shown = run.to_main_menu()
    run.send(b"2")
    return run.wait_output(b"Please enter a number:", after=shown)


@serial
def test_the_c_locale_gets_no_byte_above_127(ctx):
    run = PtyRun(ctx, {"LANG": "C"})
    _to_level_prompt(run)
    run.send(b"\x03")  # Ctrl-C: *Break*, the exit prompt
    run.wait_output(b"Hit any key to return to system")
    until = time.monotonic() + 5
    while run.process.poll() is None:  # keys typed during the prompt's pause are discarded
        check(time.monotonic() < until, "the exit prompt took no key")
        run.send(b"x")
        run.output_for(0.2)
    run.wait_exit()
    above = sorted(set(byte for byte in run.output if byte > 127))
    check(not above, "bytes above 127 in the C locale: %s" % [hex(b) for b in above])


@serial
def test_a_latin1_locale_gets_latin1_and_its_typed_letters_are_read(ctx):
    _locale_installed(LATIN1_LOCALE)
    run = PtyRun(ctx, {"LANG": LATIN1_LOCALE})
    prompt = _to_level_prompt(run)
    controls = sorted(set(byte for byte in run.output if 0x80 <= byte <= 0x9F))
    check(not controls, "C1 controls in Latin-1 output: %s" % [hex(b) for b in controls])
    run.send(b"\xe9")  # e with an acute accent, as a Latin-1 terminal types it
    run.wait_output(b"\xe9", after=prompt)
