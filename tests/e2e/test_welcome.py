"""The welcome screen and the two waits that end it."""
import time

from harness import (SMILING_FACE, WELCOME_PRESS, WELCOME_TITLE, check, check_attr, closing_rows,
                     is_main_menu, is_welcome, serial, wait_welcome)


def test_welcome_screen_layout_and_colours(ctx):
    s = ctx.session().start()
    screen = wait_welcome(s)

    row1 = screen.row_text(1)
    check(row1 == " " * 25 + SMILING_FACE + " " + WELCOME_TITLE + "  " + SMILING_FACE,
          "row 1: faces at columns 26 and 50, the title from column 28", screen)
    check(screen.cell(1, 26).code == 2 and screen.cell(1, 50).code == 2,
          "the faces show code 2", screen)
    for col in (26, 50):
        check(screen.cell(1, col).fg == 14, "face at column %d in yellow 14" % col, screen)
    check_attr(screen, [1], 9, 0, cols=range(28, 48), what="title")

    for row in (2, 5, 10, 11, 13, 14, 15):
        check(screen.row_text(row) == "", "row %d blank" % row, screen)
    for row in (3, 4, 6, 7, 8, 9):
        check(screen.row_text(row) != "", "notice line expected on row %d" % row, screen)
    check(screen.row_text(12) == WELCOME_PRESS, "row 12", screen)
    check(screen.row_text(16) != "", "postscript expected on row 16", screen)
    for row in range(17, 26):
        check(screen.row_text(row) == "", "row %d blank" % row, screen)

    check_attr(screen, [3, 4, 6, 7, 8, 9, 12], 13, 0, what="notice")
    check_attr(screen, [16], 12, 0, what="postscript")
    check_attr(screen, range(1, 26), None, 0, what="black background")
    check(not screen.cursor_visible, "the cursor is hidden on the welcome screen", screen)


def test_one_from_welcome_launches_at_once(ctx):
    """The key that leaves the welcome screen is the main menu's first key."""
    ctx.fake_doom2()
    s = ctx.session().start()
    wait_welcome(s)
    time.sleep(1.2)  # past the timed first wait: one key now continues
    s.keys("1")
    args = ctx.wait_file(ctx.doom2_args, "the stand-in DOOM2 to run")
    check(args == ["-devparm", "-WARP", "01"], "DOOM2 arguments: %r" % args)
    screen = s.wait_exit()
    check(screen.exit_status == 0, "exit status %s" % screen.exit_status, screen)


def test_six_from_welcome_exits(ctx):
    s = ctx.session().start()
    wait_welcome(s)
    time.sleep(1.2)
    s.keys("6")
    screen = s.wait_exit()
    closing_rows(screen, 1)
    check(screen.exit_status == 0, "exit status %s" % screen.exit_status, screen)


def test_space_from_welcome_is_ignored_by_the_menu(ctx):
    s = ctx.session().start()
    wait_welcome(s)
    time.sleep(1.2)
    s.keys("Space")
    menu = s.wait_for(is_main_menu, "the main menu")
    s.hold_unchanged(menu, 0.5, "the main menu ignores the Space that left the welcome screen")
    s.keys("6")
    closing_rows(s.wait_exit(), 1)


@serial
def test_key_in_first_second_needs_a_second_key(ctx):
    s = ctx.session().start()
    screen = wait_welcome(s)
    s.keys("Space")  # inside the first second: ends only the timed wait
    s.hold_unchanged(screen, 1.5, "the welcome screen stays after a key in the first second")
    s.keys("2")  # the second key ends the wait; Space and "2" are both queued
    s.wait_for(lambda x: x.row_text(1) == "Which level do you want to warp to?",
               "the level menu, opened by the queued 2 behind the ignored Space")


@serial
def test_welcome_stays_without_a_key(ctx):
    s = ctx.session().start()
    screen = wait_welcome(s)
    s.hold_unchanged(screen, 1.5, "the welcome screen waits for a key")
    check(is_welcome(screen), "welcome screen", screen)
    s.keys("2")
    s.wait_for(lambda x: x.row_text(1) == "Which level do you want to warp to?",
               "the level menu after one key once the first second is over")
