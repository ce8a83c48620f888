"""Runs that end early: game command lines at the limit (124 characters
are handed over, 125 end the run with the failure report and nothing is
run), an interpreter that cannot be started, Ctrl-C at a line prompt, a
report with standard output redirected; and a game the interpreter
cannot find, after which the run ends as after a game."""
from common.checks import check, check_attr, check_rows
from common.screens import (HIT_ANY_KEY, LEVEL_PROMPT_ROW, MAIN_MENU, PWADS_FOR_124, PWADS_FOR_125, REPORT,
                            pwad_group_command, wait_report)
from scenarios.platforms import FAILURE_EXIT, NORMAL_EXIT
from scenarios.steps import add_pwad, check_rows_after_end, closing_rows, end_exit_prompt, handed_over


def failure_under_the_menu(s, text):
    """The report stands under the main menu, where the command would have
    run, and the run ends after a key. Returns the final screen."""
    screen, row = wait_report(s, text)
    check_rows(screen, 1, MAIN_MENU)
    check(row == 8 and screen.row_text(7) == "" and screen.row_text(9) == "" and screen.row_text(10) == HIT_ANY_KEY,
          "rows 7-10: blank, the report, blank, the exit prompt", screen)
    return end_exit_prompt(s, screen)


def run_with_pwads(ctx, names):
    """PWADs names added one by one, then Run, with the interpreter's command line recorded."""
    s = ctx.play(tail=True)
    ctx.platform.flows.to_main_menu(s)
    for name in names:
        add_pwad(ctx, s, name)
    ctx.platform.flows.main_menu_key(s, "1")
    return s


def test_command_line_of_125_characters_is_not_run(ctx):
    s = run_with_pwads(ctx, PWADS_FOR_125)
    failure_under_the_menu(s, "Illegal function call")
    check(s.handed_over() is None, "the interpreter was not started: %r" % s.handed_over())


def test_command_line_of_124_characters_is_run(ctx):
    s = run_with_pwads(ctx, PWADS_FOR_124)
    command = pwad_group_command(PWADS_FOR_124)
    check(len(command) == 124, "the command line is 124 characters")
    handed_over(ctx, s, command)


def test_interpreter_that_cannot_start(ctx):
    s = ctx.play(env={"COMSPEC": ctx.platform.missing_interpreter(ctx)})
    ctx.platform.flows.to_main_menu(s)
    s.keys("1")
    failure_under_the_menu(s, "Illegal function call")
    check(s.game_args() is None, "nothing was run")


def test_ctrl_c_at_a_line_prompt_breaks(ctx):
    s = ctx.play(users_console=True)
    screen = ctx.platform.flows.break_at_level_prompt(s)
    check(screen.row_text(LEVEL_PROMPT_ROW + 1) == HIT_ANY_KEY, "the exit prompt alone on the next row", screen)
    check_attr(screen, [LEVEL_PROMPT_ROW, LEVEL_PROMPT_ROW + 1], 14, 4, what="the break keeps the screen's colours")
    ctx.platform.check_given_back(end_exit_prompt(s, screen))


def test_report_with_output_redirected(ctx):
    """Standard output to a file: the report goes there, with no exit
    prompt, and the program ends at once."""
    flows = ctx.platform.flows
    s = ctx.play(output="REPORT.TXT")
    flows.to_main_menu(s)
    flows.open_options_menu(s)
    flows.create_parameter_file(s, "")
    final = s.wait_exit()
    check(final.exit_code == FAILURE_EXIT, "exit code %s after the failure" % final.exit_code, final)
    report = (s.file_bytes("REPORT.TXT") or b"").decode("cp437")
    lines = report.split("\r\n")
    check(len(lines) == 3 and lines[0] == "" and lines[2] == "", "CR LF, the report, CR LF: %r" % report)
    m = REPORT.match(lines[1])
    check(m is not None and m.group(1) == "Bad file name or number", "the report row %r" % lines[1])
    check(not final.contains(HIT_ANY_KEY), "no exit prompt", final)


def test_game_not_found_then_closing_screen(ctx):
    """No DOOM2 anywhere: the interpreter says so in its own words under the
    menu, and the closing screen and the normal end follow."""
    s = ctx.play(game=False)
    ctx.platform.flows.to_main_menu(s)
    s.keys("1")
    final = s.wait_exit(timeout=10)
    check(final.exit_code == NORMAL_EXIT, "exit code %s after the interpreter returned" % final.exit_code, final)
    check_rows(final, 1, MAIN_MENU)
    said = ctx.platform.game_not_found("DOOM2 -devparm -WARP 01")
    check_rows(final, 7, said)
    closing_rows(final, 7 + len(said))
    check_rows_after_end(ctx, final, 7 + len(said) + 8, NORMAL_EXIT)
