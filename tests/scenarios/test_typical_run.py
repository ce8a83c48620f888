"""The welcome screen and the two waits that end it, the main menu, a
typical run to the launch, Exit, and the pauses that end on any key going
down, Shift alone included."""
from common.checks import ANY_ROW, check, check_attr, check_rows, check_shows, serial
from common.screens import FIXED_SCREENS, MAIN_MENU, check_welcome
from scenarios.steps import check_rows_after_end, closing_rows, launched_with

# The keys every platform sends that the main menu must ignore.
IGNORED_KEYS = ("x", "0", "7", "Enter", "Escape", "F1", "Up", "C-c", "Space", "BSpace", "Tab")


def test_welcome_screen(ctx):
    """The welcome screen stays without a key; past its first second one
    key goes on, and the main menu reads it: 2 opens the level menu."""
    flows = ctx.platform.flows
    s = ctx.play()
    screen = flows.wait_welcome(s)
    check_welcome(screen)
    ctx.platform.check_while_running(screen)
    s.hold_unchanged(screen, 1.5, "the welcome screen waits for a key")
    s.keys("2")
    s.wait_for(flows.is_level_menu, "the level menu after one key once the first second is over")


def test_one_from_welcome_launches_at_once(ctx):
    """The key that leaves the welcome screen is the main menu's first key."""
    flows = ctx.platform.flows
    s = ctx.play()
    flows.wait_past_first_second(s)
    s.keys("1")
    launched_with(s, ["-devparm", "-WARP", "01"])


def test_typical_run(ctx):
    """Welcome, Space (which the main menu then ignores), level 15, option 3
    and N, Run: the game gets -devparm -nomonsters -WARP 15 and the closing
    screen follows its output."""
    flows = ctx.platform.flows
    s = ctx.play(users_console=True)
    flows.wait_past_first_second(s)
    s.keys("Space")
    menu = s.wait_for(flows.is_main_menu, "the main menu")
    check_shows(menu, FIXED_SCREENS["main_menu"], "main_menu")
    check_attr(menu, range(1, 26), 14, 4, what="main menu in yellow on red")
    check(not menu.cursor_visible, "the cursor is hidden at the main menu", menu)
    s.hold_unchanged(menu, 0.5, "the main menu ignores the Space that left the welcome screen")

    s.keys("2")
    flows.choose_level(s, "15", s.wait_for(flows.is_level_menu, "the level menu"))

    flows.main_menu_key(s, "5")
    s.wait_for(flows.is_options_menu, "the options menu")
    flows.options_entry(s, "3")
    s.wait_for(flows.is_more_prompt, "the more-parameters prompt")
    s.keys("N")

    flows.main_menu_key(s, "1")
    args = ["-devparm", "-nomonsters", "-WARP", "15"]
    final = launched_with(s, args)
    check_rows(final, 1, MAIN_MENU)
    check_attr(final, range(1, 7), 14, 4, what="the menu left as it was")
    line = ctx.platform.stand_in_line(args)
    at = final.find(line)
    check(at is not None and at[0] >= 7 and at[1] == 1, "the game's output under the menu", final)
    check_attr(final, [at[0]], 14, 4, cols=range(1, len(line) + 1), what="the command writes in the screen's colours")
    closing_rows(final, at[0] + 1)
    check_attr(final, [at[0] + 2], None, 4, cols=range(13, 81),
               what="the rest of the row after the thank-you line keeps the menu's red")
    check_rows_after_end(ctx, final, at[0] + 9, 0)
    ctx.platform.check_given_back(final)


def test_main_menu_ignores_other_keys(ctx):
    flows = ctx.platform.flows
    s = ctx.play()
    menu = flows.to_main_menu(s)
    for key in IGNORED_KEYS + ctx.platform.more_ignored_keys:
        s.keys(key)
        s.hold_unchanged(menu, 0.15, "the main menu ignores the key %s" % key)
    s.hold_unchanged(menu, 0.3, "the main menu ignores unknown keys")
    s.keys("2")
    s.wait_for(flows.is_level_menu, "the level menu")


def test_exit_closing_screen(ctx):
    """Exit: the closing lines on a black screen, the cursor below them, and
    the terminal or console given back as it was."""
    s = ctx.play(users_console=True)
    ctx.platform.flows.wait_past_first_second(s)
    s.keys("6")  # the key that ends the wait is the main menu's first key
    final = s.wait_exit()
    after = ctx.platform.rows_after_end(0)
    check_shows(final, [ANY_ROW, ""] + [ANY_ROW] * 6 + after, "closing screen")
    closing_rows(final, 1)
    check_attr(final, range(1, 26), None, 0, what="black screen after Exit")
    check(final.cursor_visible and (final.cursor_row, final.cursor_col) == (9 + len(after), 1),
          "the cursor shown again below the closing lines", final)
    check(final.exit_code == 0, "exit code %s" % final.exit_code, final)
    check(s.game_args() is None, "nothing was run")
    ctx.platform.check_given_back(final)


@serial
def test_shift_alone_ends_the_wait(ctx):
    """Shift ends the welcome screen's wait and leaves no key for the menu."""
    flows = ctx.platform.flows
    s = ctx.play()
    flows.wait_past_first_second(s)
    s.keys("Shift")
    menu = s.wait_for(flows.is_main_menu, "the main menu after Shift alone")
    s.hold_unchanged(menu, 0.6, "the main menu gets no key from Shift")
    s.keys("2")
    s.wait_for(flows.is_level_menu, "the level menu: the menu reads keys as usual")


@serial
def test_key_in_first_second_needs_a_second_key(ctx):
    flows = ctx.platform.flows
    flows.key_in_first_second(ctx.play(), flows.is_level_menu)
