"""Runs that end early: game command lines at the limit (124 characters
are handed over, 125 end the run with the failure report and nothing is
run), a COMSPEC that names nothing, Ctrl-C and Ctrl-Break at a line
prompt, and a report with standard output redirected."""
from common.checks import check, check_attr, check_rows
from common.screens import PWADS_FOR_124, PWADS_FOR_125, pwad_group_command
from screens import (HIT_ANY_KEY, LEVEL_MENU, LEVEL_PROMPT, LEVEL_PROMPT_ROW, MAIN_MENU, REPORT, add_pwad,
                     break_at_level_prompt, check_console_given_back, empty_create_name_report, end_exit_prompt,
                     main_menu_key, open_level_menu, to_main_menu, wait_report)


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


def test_command_line_of_124_characters_is_run(ctx):
    s = ctx.session().start(tail=True)
    to_main_menu(s)
    for name in PWADS_FOR_124:
        add_pwad(s, name)
    main_menu_key(s, "1")
    final = s.wait_exit(timeout=10)
    command = pwad_group_command(PWADS_FOR_124)
    check(len(command) == 124, "the command line is 124 characters")
    check(s.tail() == "/C " + command, "the interpreter's command line %r" % s.tail(), final)
    check(final.exit_code == 0, "exit code %s" % final.exit_code, final)


def test_interpreter_that_cannot_start(ctx):
    s = ctx.session().start(env={"COMSPEC": "Z:\\no\\such\\interpreter.exe"})
    to_main_menu(s)
    main_menu_key(s, "1")
    screen, row = wait_report(s, "Illegal function call")
    check(row == 8, "the report under the menu", screen)
    final = end_exit_prompt(s, screen)
    check(s.doom2_args() is None, "nothing was run", final)


def test_ctrl_c_at_a_line_prompt_breaks(ctx):
    s = ctx.session().start(user_console=True)
    screen = break_at_level_prompt(s)
    check_attr(screen, [LEVEL_PROMPT_ROW, LEVEL_PROMPT_ROW + 1], 14, 4, what="the break keeps the screen's colours")
    final = end_exit_prompt(s, screen)
    check_console_given_back(final)


def test_ctrl_break_at_a_line_prompt_breaks(ctx):
    """Ctrl-Break comes as the console's control event; at a line prompt it
    ends the run like Ctrl-C, and the user's console comes back."""
    s = ctx.session().start(user_console=True)
    to_main_menu(s)
    open_level_menu(s)
    s.type("3")
    s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT + "3"), "3 echoed")
    s.keys("C-Break")
    screen = s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW + 1).startswith(HIT_ANY_KEY), "the exit prompt")
    check(screen.row_text(LEVEL_PROMPT_ROW) == LEVEL_MENU[LEVEL_PROMPT_ROW - 1] + " 3*Break*",
          "*Break* right behind 3", screen)
    check_console_given_back(end_exit_prompt(s, screen))


def test_report_with_output_redirected(ctx):
    """Standard output to a file: the report goes there, with no exit
    prompt, and the program ends at once."""
    s = ctx.session().start(command="portalix.exe >REPORT.TXT")
    to_main_menu(s)
    main_menu_key(s, "5")
    s.wait_text("14) Go back to previous menu.")
    s.line("12")
    s.wait_text("you wish to create...")
    s.keys("Enter")
    final = s.wait_exit()
    check(final.exit_code == 1, "exit code %s after the failure" % final.exit_code, final)
    report = (s.file_bytes("REPORT.TXT") or b"").decode("cp437")
    lines = report.split("\r\n")
    check(len(lines) == 3 and lines[0] == "" and lines[2] == "", "CR LF, the report, CR LF: %r" % report)
    m = REPORT.match(lines[1])
    check(m is not None and m.group(1) == "Bad file name or number", "the report row %r" % lines[1])
    check(not final.contains(HIT_ANY_KEY), "no exit prompt", final)


def test_empty_create_name_fails(ctx):
    s = ctx.session().start(user_console=True)
    screen = empty_create_name_report(s)
    check(s.user_files() == [], "no file written: %s" % s.user_files())
    check_console_given_back(end_exit_prompt(s, screen))
