"""Runs that end early: command lines too long to run, an interpreter that
cannot be started, a game that is not there, and Ctrl-C at a line prompt."""
from harness import (FAILURE_EXIT_STATUS, HIT_ANY_KEY, LEVEL_PROMPT_ROW, MAIN_MENU, break_at_level_prompt, check,
                     check_attr, check_rows, closing_rows, main_menu_key, to_main_menu, wait_report)
from common.screens import PWADS_FOR_124, PWADS_FOR_125, pwad_group_command



def add_pwads(s, names):
    for name in names:
        main_menu_key(s, "4")
        s.wait_for(lambda x: x.row_text(8) == "or /D for a directory search." and x.row_text(9) == "",
                   "the PWAD question")
        s.line(name)
        s.wait_for(lambda x: x.row_text(11) == "Press a key...", "the confirmation of %s" % name)
        s.keys("x")


def expect_failure_at_launch(s, text):
    """The report stands under the main menu, where the command would have run."""
    screen, row = wait_report(s, text)
    check_rows(screen, 1, MAIN_MENU)
    check(row == 8 and screen.row_text(7) == "" and screen.row_text(9) == "" and screen.row_text(10) == HIT_ANY_KEY,
          "rows 7-10: blank, the report, blank, the exit prompt", screen)
    s.keys("x")
    final = s.wait_exit()
    check(final.exit_status == FAILURE_EXIT_STATUS, "exit status after a failure: %s" % final.exit_status, final)


def test_command_line_of_125_characters_is_not_run(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    add_pwads(s, PWADS_FOR_125)
    main_menu_key(s, "1")
    expect_failure_at_launch(s, "Illegal function call")
    check(ctx.recorded() is None, "nothing was run: %r" % ctx.recorded())


def test_command_line_of_124_characters_is_run(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    add_pwads(s, PWADS_FOR_124)
    main_menu_key(s, "1")
    args = ctx.wait_file(ctx.recorded, "the interpreter to be started")
    expected = pwad_group_command(PWADS_FOR_124)
    check(len(expected) == 124 and args == ["/C", expected], "interpreter arguments %r" % args)
    final = s.wait_exit()
    check(final.exit_status == 0, "exit status %s" % final.exit_status, final)


def test_missing_interpreter_is_illegal_function_call(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.tmp + "/NOSUCH/COMMAND.COM"})
    to_main_menu(s)
    s.keys("1")
    expect_failure_at_launch(s, "Illegal function call")


def test_game_not_found_then_closing_screen(ctx):
    """No DOOM2 anywhere: the shipped interpreter says so and the run ends normally."""
    s = ctx.session().start(env={"COMSPEC": ctx.lone_interpreter()}, shell_after=True)
    to_main_menu(s)
    s.keys("1")
    screen = s.wait_text("rc=")
    at = screen.find("Bad command or file name")
    check(at is not None and at[0] >= 7, "the interpreter's message under the menu", screen)
    check_rows(screen, 1, MAIN_MENU)
    closing_rows(screen, at[0] + 1)
    check(screen.row_text(at[0] + 9) == "rc=0", "exit status 0 below the closing screen", screen)


def test_ctrl_c_at_a_line_prompt_breaks(ctx):
    s = ctx.session().start()
    screen = break_at_level_prompt(s)
    check(screen.row_text(LEVEL_PROMPT_ROW + 1) == HIT_ANY_KEY, "the exit prompt alone on the next row", screen)
    check_attr(screen, [LEVEL_PROMPT_ROW, LEVEL_PROMPT_ROW + 1], 14, 4, what="the break keeps the screen's colours")
    s.hold_unchanged(screen, 0.5, "the exit prompt waits for a key")
    s.keys("x")
    final = s.wait_exit()
    check(final.exit_status == FAILURE_EXIT_STATUS, "exit status after a break: %s" % final.exit_status, final)
