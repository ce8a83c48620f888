"""The main menu, Clear, Exit, the launch and the closing screen, and the
terminal as the program leaves it."""
import os
import signal

from harness import (MAIN_MENU, check, check_attr, check_rows, closing_rows, is_main_menu,
                     main_menu_key, to_main_menu)


def test_main_menu_texts_and_colours(ctx):
    s = ctx.session().start()
    screen = to_main_menu(s)
    check_rows(screen, 1, MAIN_MENU + [""] * 19)
    check_attr(screen, range(1, 26), 14, 4, what="yellow on red")
    check(not screen.cursor_visible, "the cursor is hidden at the main menu", screen)


def test_unknown_keys_change_nothing(ctx):
    s = ctx.session().start()
    menu = to_main_menu(s)
    for key in ("x", "0", "7", "Enter", "Escape", "F1", "Up", "C-c", "Space", "BSpace", "Tab"):
        s.keys(key)
        s.hold_unchanged(menu, 0.15, "the main menu ignores the key %s" % key)
    s.hold_unchanged(menu, 0.3, "the main menu ignores unknown keys")
    s.keys("2")
    s.wait_for(lambda x: x.row_text(1) == "Which level do you want to warp to?", "the level menu")


def test_clear_then_run_has_two_blanks(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    s.keys("3")
    screen = s.wait_for(lambda x: x.row_text(7) == "Cleared! Press a key...", "the Clear message on row 7")
    check_rows(screen, 1, MAIN_MENU)
    check_attr(screen, range(1, 26), 14, 4, what="Clear message in yellow on red")
    s.keys("1")  # ends the pause and is then the menu's choice
    args = ctx.wait_file(ctx.recorded, "the interpreter to be started")
    check(args == ["/C", "DOOM2  -devparm -WARP 01"], "interpreter arguments: %r" % args)
    screen = s.wait_exit()
    check(screen.exit_status == 0, "exit status %s" % screen.exit_status, screen)


def test_exit_closing_screen_and_shell_prompt(ctx):
    s = ctx.session().start(shell_after=True)
    to_main_menu(s)
    s.keys("6")
    screen = s.wait_text("rc=")
    closing_rows(screen, 1)
    check_attr(screen, range(1, 9), 7, 0, blanks_fg=False, what="closing screen")
    check_attr(screen, range(1, 26), None, 0, what="black screen after Exit")
    check(screen.row_text(9) == "rc=0", "the shell's output right below the closing screen, exit status 0", screen)
    for row in range(10, 26):
        check(screen.row_text(row) == "", "row %d blank" % row, screen)
    check(screen.cursor_visible, "the cursor is visible again after the end", screen)
    check(not screen.alternate_on, "the normal screen is in use after the end", screen)


def test_closing_lines_follow_the_command_output(ctx):
    ctx.fake_doom2()
    s = ctx.session().start(shell_after=True)
    to_main_menu(s)
    s.keys("1")
    screen = s.wait_text("rc=")
    check(ctx.doom2_args() == ["-devparm", "-WARP", "01"], "DOOM2 arguments: %r" % ctx.doom2_args())
    at = screen.find("DOOM2 stand-in: -devparm -WARP 01")
    check(at is not None and at[0] >= 7, "the game's output under the menu", screen)
    check_rows(screen, 1, MAIN_MENU)
    check_attr(screen, range(1, 7), 14, 4, what="the menu left as it was")
    first = at[0] + 1
    closing_rows(screen, first)
    check_attr(screen, [first + 1], None, 4, cols=range(13, 81),
               what="the rest of the row after the thank-you line keeps the menu's red")
    check(screen.row_text(first + 8) == "rc=0", "exit status 0 below the closing lines", screen)


def test_terminal_restored_after_sigterm(ctx):
    s = ctx.session().start(shell_after=True)
    to_main_menu(s)
    os.kill(s.program_pid(), signal.SIGTERM)
    screen = s.wait_text("rc=")
    check(screen.cursor_visible, "the cursor is visible after SIGTERM", screen)
    check(not screen.alternate_on, "the normal screen is in use after SIGTERM", screen)
    s.line("hello")  # a cooked, echoing terminal gives the shell this line
    screen = s.wait_text("got[hello]")
    check(len(screen.find_all("hello")) >= 2, "the typed line is echoed", screen)
