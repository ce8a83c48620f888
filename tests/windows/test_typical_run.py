"""The welcome screen, the main menu, a typical run to the launch, Exit,
and the pauses that end on any key going down, Shift alone included."""
from common.checks import serial
from common.checks import check, check_attr, check_rows
from screens import (LEVEL_PROMPT, LEVEL_PROMPT_ROW, LEVEL_TYPING_COL, MAIN_MENU, STAND_IN_RAN,
                     check_console_given_back, check_golden, check_welcome, closing_rows, is_level_menu,
                     is_main_menu, is_more_prompt, is_options_menu, key_in_first_second, launched_with,
                     main_menu_key, options_entry, to_main_menu, wait_past_first_second, wait_welcome)


def test_welcome_screen(ctx):
    s = ctx.session().start()
    screen = wait_welcome(s)
    check_welcome(screen)
    check(screen.buffer_size == (80, 25), "the buffer is 80x25 while Portalix runs", screen)
    check(screen.window == (0, 0, 79, 24), "the window shows the whole buffer", screen)


def test_typical_run(ctx):
    """Level 15 and option 3, then Run: DOOM2 gets them through cmd.exe in
    the same console, and the closing lines follow its output."""
    s = ctx.session().start()
    to_main_menu(s)
    main_menu_key(s, "2")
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
    check_attr(final, [at[0]], 14, 4, cols=range(1, len(STAND_IN_RAN) + 1),
               what="the command writes in the screen's colours")
    closing_rows(final, at[0] + 1)
    check_console_given_back(final)


def test_main_menu_ignores_other_keys(ctx):
    s = ctx.session().start()
    menu = to_main_menu(s)
    for key in ("x", "0", "7", "Enter", "Escape", "F1", "Up", "C-c", "Space", "BSpace", "Tab", "Shift", "C-Break"):
        s.keys(key)
        s.hold_unchanged(menu, 0.15, "the main menu ignores the key %s" % key)
    s.hold_unchanged(menu, 0.3, "the main menu ignores unknown keys")
    s.keys("2")
    s.wait_for(is_level_menu, "the level menu")


def test_exit_closing_screen(ctx):
    """Exit: the closing lines on a black screen, and the user's console
    (buffer, window, modes, colours, cursor) given back."""
    s = ctx.session().start(user_console=True)
    wait_past_first_second(s)
    s.keys("6")  # the key that ends the wait is the main menu's first key
    final = s.wait_exit()
    closing_rows(final, 1)
    check_attr(final, range(1, 26), None, 0, what="black screen after Exit")
    check((final.cursor_row, final.cursor_col) == (9, 1), "the cursor below the closing lines", final)
    check(final.found["buffer_size"] == (120, 300), "the helper made a console of the user's own", final)
    check(final.exit_code == 0, "exit code %s" % final.exit_code, final)
    check(s.doom2_args() is None, "nothing was run")
    check_console_given_back(final)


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
