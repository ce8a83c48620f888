"""Parameter files: writing one from the options menu, launching with one,
and the failure report for a name that cannot be a file."""
import os

from harness import (FAILURE_EXIT_STATUS, HIT_ANY_KEY, PRESS_A_KEY, check, closing_rows, create_parameter_file,
                     empty_create_name_report, launched_with, main_menu_key, more_answer, open_options_menu,
                     options_entry, to_main_menu, write_nomonsters_file)

LOAD_PROMPT = ["Please enter the filename of the alternate parameter file you wish", "to load...."]


def test_create_parameter_file(ctx):
    s = ctx.session().start()
    write_nomonsters_file(s)
    check(sorted(os.listdir(ctx.tmp)) == ["PARAMS.TXT"], "the file is named PARAMS.TXT: %s" % os.listdir(ctx.tmp))
    with open(os.path.join(ctx.tmp, "PARAMS.TXT"), "rb") as f:
        content = f.read()
    check(content == b"-devparm -nomonsters\r\n", "file content %r" % content)

    s.keys("x")  # back at the main menu, not the options menu
    main_menu_key(s, "5")
    create_parameter_file(s, "Params.Txt")
    s.wait_text(PRESS_A_KEY)
    with open(os.path.join(ctx.tmp, "PARAMS.TXT"), "rb") as f:
        content = f.read()
    check(content == b"-devparm -nomonsters\r\n" * 2, "a second line appended: %r" % content)
    s.keys("6")
    closing_rows(s.wait_exit(), 1)


def test_load_parameter_file_launches(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    open_options_menu(s)
    options_entry(s, "3")  # dropped by the load, like -devparm
    more_answer(s, "Y")
    options_entry(s, "11")
    screen = s.wait_for(lambda x: x.row_text(19) == LOAD_PROMPT[0] and x.row_text(20) == LOAD_PROMPT[1],
                        "the load prompt on rows 19 and 20")
    check((screen.cursor_row, screen.cursor_col) == (21, 1), "the name is typed on row 21", screen)
    s.line("game.rsp")
    launched_with(ctx, s, "DOOM2 @game.rsp -WARP 01")


def test_empty_create_name_fails(ctx):
    s = ctx.session().start(shell_after=True)
    screen = empty_create_name_report(s)
    check(os.listdir(ctx.tmp) == [], "no file written: %s" % os.listdir(ctx.tmp))
    s.hold_unchanged(screen, 0.5, "the exit prompt waits for a key")
    s.keys("x")
    final = s.wait_text("rc=")
    h = final.find(HIT_ANY_KEY)
    check(h is not None and final.row_text(h[0] + 1) == "rc=%d" % FAILURE_EXIT_STATUS,
          "a line end after the key, then the shell's report of exit status %d" % FAILURE_EXIT_STATUS, final)
    check(final.cursor_visible, "the cursor is visible after the end", final)
