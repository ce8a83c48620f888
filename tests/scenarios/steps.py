"""Steps the scenarios share that depend on what the driver records: the
launch as the game stand-in notes it, the exit prompt and the end."""
from common.checks import check
from common.screens import PRESS_A_KEY, PWAD_QUESTION, check_notice_colours, check_thank_you
from scenarios.platforms import FAILURE_EXIT, NORMAL_EXIT


def add_pwad(ctx, s, name):
    """Main menu "4", the name, and a key at the confirmation."""
    ctx.platform.flows.main_menu_key(s, "4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1] and x.cursor_row == 9 and x.row_text(9) == "",
               "the PWAD question")
    s.line(name)
    s.wait_for(lambda x: x.row_text(11) == PRESS_A_KEY, "the confirmation of %r" % name)
    s.keys("x")


def launched_with(s, expected_args):
    """The run ends normally and the game stand-in received expected_args."""
    final = s.wait_exit(timeout=10)
    args = s.game_args()
    check(args == expected_args, "DOOM2 arguments %r, expected %r" % (args, expected_args), final)
    check(final.exit_code == NORMAL_EXIT, "exit code %s after a normal end" % final.exit_code, final)
    return final


def handed_over(ctx, s, command):
    """The run ends normally and the interpreter got the command line."""
    final = s.wait_exit(timeout=10)
    got = s.handed_over()
    check(got == ctx.platform.handed_over(command), "the interpreter got %r for %r" % (got, command), final)
    check(final.exit_code == NORMAL_EXIT, "exit code %s after a normal end" % final.exit_code, final)
    return final


def end_exit_prompt(s, screen):
    """The exit prompt waits for a key; keys pressed before its short pause
    is over are thrown away, so the key comes once the screen has stood
    still for a while. Returns the screen after the end."""
    s.hold_unchanged(screen, 0.6, "the exit prompt waits for a key")
    s.keys("x")
    final = s.wait_exit()
    check(final.exit_code == FAILURE_EXIT, "exit code %s after a failure report or a break" % final.exit_code, final)
    return final


def closing_rows(s, first):
    """The closing screen from row first: the thank-you line filling row
    first and leaving row first+1 blank (its 12 trailing blanks), then six
    notice lines, each written and shorter than the row, every character
    light grey on black."""
    check_thank_you(s, first)
    for r in range(first + 2, first + 8):
        check(s.row_text(r) != "" and len(s.row_text(r)) < 80, "closing notice line expected on row %d" % r, s)
    check_notice_colours(s, first)


def check_rows_after_end(ctx, final, row, rc):
    """What the shell writes from row on, once the program has ended with rc."""
    for i, text in enumerate(ctx.platform.rows_after_end(rc)):
        check(final.row_text(row + i) == text, "row %d after the end: %r expected" % (row + i, text), final)
