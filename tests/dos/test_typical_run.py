"""The typical run from the welcome screen to the closing screen, and the
ways the welcome screen's wait ends."""
import time

from harness import check, check_attr, check_golden, check_rows, serial
from screens import (LEVEL_PROMPT, LEVEL_PROMPT_ROW, LEVEL_TYPING_COL, MAIN_MENU, STAND_IN_RAN, check_welcome,
                     closing_rows, is_level_menu, is_main_menu, is_more_prompt, is_options_menu, key_in_first_second,
                     launched_with, main_menu_key, options_entry, to_main_menu, wait_past_first_second, wait_welcome)


def test_typical_run(ctx):
    """Welcome, a key, level 15, option 3 and N, Run: DOOM2 gets
    -devparm -nomonsters -WARP 15 and the closing screen follows its output."""
    s = ctx.session().start()
    check_welcome(wait_welcome(s))
    time.sleep(1.2)  # past the timed first wait: one key now continues
    s.keys("x")
    menu = s.wait_for(is_main_menu, "the main menu")
    check_golden(menu, "main_menu")
    check_attr(menu, range(1, 26), 14, 4, what="main menu in yellow on red")
    check(not menu.cursor_visible, "the cursor is hidden at the main menu", menu)

    s.keys("2")
    level = s.wait_for(is_level_menu, "the level menu")
    check(level.cursor_visible and (level.cursor_row, level.cursor_col) == (LEVEL_PROMPT_ROW, LEVEL_TYPING_COL),
          "the cursor waits at row 15, column 59", level)
    s.type("15")
    s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT + "15"), "15 echoed")
    s.keys("Enter")

    main_menu_key(s, "5")
    s.wait_for(is_options_menu, "the options menu")
    options_entry(s, "3")
    s.wait_for(is_more_prompt, "the more-parameters prompt")
    s.keys("N")

    main_menu_key(s, "1")
    final = launched_with(s, ["-devparm", "-nomonsters", "-WARP", "15"])
    check_rows(final, 1, MAIN_MENU)
    check_attr(final, range(1, 7), 14, 4, what="the menu left as it was")
    at = final.find(STAND_IN_RAN)
    check(at is not None and at[0] >= 7, "the game's output under the menu", final)
    closing_rows(final, at[0] + 1)
    check_attr(final, [at[0] + 2], None, 4, cols=range(13, 81),
               what="the rest of the row after the thank-you line keeps the menu's red")


def test_main_menu_ignores_other_keys(ctx):
    s = ctx.session().start()
    menu = to_main_menu(s)
    for key in ("x", "0", "7", "Enter", "Escape", "F1", "Up", "C-c", "Space", "BSpace", "Tab", "Shift"):
        s.keys(key)
        s.hold_unchanged(menu, 0.15, "the main menu ignores the key %s" % key)
    s.hold_unchanged(menu, 0.3, "the main menu ignores unknown keys")
    s.keys("2")
    s.wait_for(is_level_menu, "the level menu")


def test_exit_closing_screen(ctx):
    s = ctx.session().start()
    wait_past_first_second(s)
    s.keys("6")  # the key that ends the wait is the main menu's first key
    final = s.wait_exit()
    check_golden(final, "closing_after_exit")
    closing_rows(final, 1)
    check_attr(final, range(1, 26), None, 0, what="black screen after Exit")
    check(final.cursor_visible and final.cursor_row == 9, "the cursor shown again below the closing lines", final)
    check(final.exit_code == 0, "exit code %s" % final.exit_code, final)
    check(s.doom2_args() is None, "nothing was run")


@serial
def test_shift_alone_ends_the_wait(ctx):
    """Shift ends the welcome screen's wait and leaves no key for the menu."""
    s = ctx.session().start()
    wait_past_first_second(s)
    s.keys("Shift")
    menu = s.wait_for(is_main_menu, "the main menu after Shift alone")
    s.hold_unchanged(menu, 0.6, "the main menu gets no key from Shift")
    s.keys("2")
    s.wait_for(is_level_menu, "the level menu: the menu reads keys as usual")


@serial
def test_key_in_first_second_needs_a_second_key(ctx):
    s = ctx.session().start()
    key_in_first_second(s, is_level_menu)
