"""Runs that end early in ways of the console's own: Ctrl-Break at a line
prompt, and a report with standard output redirected (the other early
ends are the shared scenarios')."""
from common.checks import check
from screens import (HIT_ANY_KEY, REPORT, break_at_level_prompt, check_console_given_back, end_exit_prompt,
                     main_menu_key, to_main_menu)


def test_ctrl_break_at_a_line_prompt_breaks(ctx):
    """Ctrl-Break comes as the console's control event; at a line prompt it
    ends the run like Ctrl-C, and the user's console comes back."""
    s = ctx.session().start(user_console=True)
    screen = break_at_level_prompt(s, "C-Break", "3")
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
