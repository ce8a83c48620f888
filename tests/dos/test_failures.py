"""Runs that end early: a game command line over the limit (125
characters end the run with the failure report and nothing is run; the
longest lines are in test_command_tail), and Ctrl-C at a line prompt."""
from harness import check, check_attr, check_rows
from screens import (HIT_ANY_KEY, LEVEL_PROMPT_ROW, MAIN_MENU, add_pwad, break_at_level_prompt, end_exit_prompt,
                     main_menu_key, to_main_menu, wait_report)
from common.screens import PWADS_FOR_125



def test_command_line_of_125_characters_is_not_run(ctx):
    s = ctx.session().start(tail=True)
    to_main_menu(s)
    for name in PWADS_FOR_125:
        add_pwad(s, name)
    main_menu_key(s, "1")
    screen, row = wait_report(s, "Illegal function call")
    check_rows(screen, 1, MAIN_MENU)
    check(row == 8 and screen.row_text(7) == "" and screen.row_text(9) == "" and screen.row_text(10) == HIT_ANY_KEY,
          "rows 7-10: blank, the report, blank, the exit prompt", screen)
    end_exit_prompt(s, screen)
    check(s.tail() is None, "the interpreter was not started: %r" % s.tail())


def test_ctrl_c_at_a_line_prompt_breaks(ctx):
    s = ctx.session().start()
    screen = break_at_level_prompt(s)
    check_attr(screen, [LEVEL_PROMPT_ROW, LEVEL_PROMPT_ROW + 1], 14, 4, what="the break keeps the screen's colours")
    end_exit_prompt(s, screen)
