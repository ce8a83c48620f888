"""The command tails of the longest game command lines, byte for byte: the
one Portalix hands the interpreter (TAIL.COM as COMSPEC) and the one the
game gets from DOSBox's own shell (TAIL.COM as DOOM2.COM). The PSP holds
128 bytes of tail, room for 126 characters and the carriage return, and
DOSBox's shell takes /C only as a word of its own: "/C " and 123
characters are the most that reach the game whole, so a line of 124
characters is refused as one of 125 is, and nothing is run. Without
COMSPEC the interpreter is \\COMMAND.COM of the current drive."""
from harness import check, check_rows
from screens import MAIN_MENU, NORMAL_EXIT, add_pwad, end_exit_prompt, main_menu_key, to_main_menu, wait_report
from common.screens import PWADS_FOR_124, pwad_group_command

PWADS_FOR_123 = PWADS_FOR_124[:-1] + ["lastpwad123"]
LINE_OF_123 = pwad_group_command(PWADS_FOR_123).encode()


def run_with_pwads(s, pwads):
    to_main_menu(s)
    for name in pwads:
        add_pwad(s.ctx, s, name)
    main_menu_key(s, "1")


def recorded_tail(s, pwads):
    """Runs the game with the PWADs; the tail that TAIL.COM kept."""
    run_with_pwads(s, pwads)
    final = s.wait_exit(timeout=10)
    check(final.exit_code == NORMAL_EXIT, "exit code %s" % final.exit_code, final)
    return s.tail()


def test_the_interpreter_gets_123_characters_behind_c_and_a_blank(ctx):
    check(len(LINE_OF_123) == 123, "the command line is 123 characters")
    tail = recorded_tail(ctx.session().start(tail=True), PWADS_FOR_123)
    expected = bytes([126]) + b"/C " + LINE_OF_123 + b"\r"
    check(tail == expected, "the interpreter's tail %r, expected %r" % (tail, expected))


def test_the_game_gets_a_line_of_123_characters_whole(ctx):
    with open(ctx.paths["helpers"]["tail"], "rb") as f:
        s = ctx.session().start(files={"DOOM2.COM": f.read()})
    tail = recorded_tail(s, PWADS_FOR_123)
    # Everything behind the program's name, its blank first, and the CR.
    arguments = LINE_OF_123[len("DOOM2"):]
    expected = bytes([len(arguments)]) + arguments + b"\r"
    check(tail == expected, "the game's tail %r, expected %r" % (tail, expected))


def test_a_line_of_124_characters_is_not_run(ctx):
    s = ctx.session().start(tail=True)
    run_with_pwads(s, PWADS_FOR_124)
    screen, row = wait_report(s, "Illegal function call")
    check_rows(screen, 1, MAIN_MENU)
    check(row == 8, "the report on row 8", screen)
    end_exit_prompt(s, screen)
    check(s.tail() is None, "the interpreter was not started: %r" % s.tail())


def test_without_comspec_the_command_com_of_the_drives_root_runs(ctx):
    """COMSPEC unset: \\COMMAND.COM of the current drive, here TAIL.COM under that name."""
    with open(ctx.paths["helpers"]["tail"], "rb") as f:
        s = ctx.session().start(files={"COMMAND.COM": f.read()}, command="SET COMSPEC=\nPORTALIX")
    to_main_menu(s)
    main_menu_key(s, "1")
    final = s.wait_exit(timeout=10)
    check(final.exit_code == NORMAL_EXIT, "exit code %s" % final.exit_code, final)
    check(s.tail() == b"\x1a/C DOOM2 -devparm -WARP 01\r", "the tail %r" % s.tail())


def test_without_comspec_or_a_command_com_nothing_runs(ctx):
    s = ctx.session().start(command="SET COMSPEC=\nPORTALIX")
    to_main_menu(s)
    main_menu_key(s, "1")
    screen, row = wait_report(s, "Illegal function call")
    check(row == 8, "the report under the menu", screen)
    end_exit_prompt(s, screen)
    check(s.doom2_args() is None, "the game did not run")
