"""The welcome screen and the two waits that end it."""

from harness import (LEVEL_TITLE, check, closing_rows, is_main_menu, is_welcome, serial, wait_past_first_second,
                     wait_welcome)


def test_one_from_welcome_launches_at_once(ctx):
    """The key that leaves the welcome screen is the main menu's first key."""
    ctx.fake_doom2()
    s = ctx.session().start()
    wait_past_first_second(s)
    s.keys("1")
    args = ctx.wait_file(ctx.doom2_args, "the stand-in DOOM2 to run")
    check(args == ["-devparm", "-WARP", "01"], "DOOM2 arguments: %r" % args)
    screen = s.wait_exit()
    check(screen.exit_status == 0, "exit status %s" % screen.exit_status, screen)


def test_six_from_welcome_exits(ctx):
    s = ctx.session().start()
    wait_past_first_second(s)
    s.keys("6")
    screen = s.wait_exit()
    closing_rows(screen, 1)
    check(screen.exit_status == 0, "exit status %s" % screen.exit_status, screen)


def test_space_from_welcome_is_ignored_by_the_menu(ctx):
    s = ctx.session().start()
    wait_past_first_second(s)
    s.keys("Space")
    menu = s.wait_for(is_main_menu, "the main menu")
    s.hold_unchanged(menu, 0.5, "the main menu ignores the Space that left the welcome screen")
    s.keys("6")
    closing_rows(s.wait_exit(), 1)


@serial
@serial
def test_welcome_stays_without_a_key(ctx):
    s = ctx.session().start()
    screen = wait_welcome(s)
    s.hold_unchanged(screen, 1.5, "the welcome screen waits for a key")
    check(is_welcome(screen), "welcome screen", screen)
    s.keys("2")
    s.wait_for(lambda x: x.row_text(1) == LEVEL_TITLE,
               "the level menu after one key once the first second is over")
