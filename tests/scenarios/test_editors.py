"""Clear, the level menu, the options and difficulty menus, and the PWAD
prompt with the interpreter's own DIR for "/D", each ending in a launch
whose arguments the game stand-in notes or whose command line the
interpreter gets."""
from common.checks import check, check_attr, check_rows, check_shows
from common.screens import CLEARED, FIXED_SCREENS, MAIN_MENU, PRESS_A_KEY, PWAD_QUESTION, check_level_menu
from scenarios.steps import closing_rows, handed_over, launched_with


def test_clear_then_run_has_two_blanks(ctx):
    """Clear's " -devparm" brings both blanks after DOOM2 to the command line."""
    s = ctx.play(tail=True)
    ctx.platform.flows.to_main_menu(s)
    s.keys("3")
    screen = s.wait_for(lambda x: x.row_text(7) == CLEARED, "the Clear message on row 7")
    check_rows(screen, 1, MAIN_MENU)
    check_attr(screen, range(1, 26), 14, 4, what="Clear message in yellow on red")
    s.keys("1")  # ends the pause and is then the menu's choice
    handed_over(ctx, s, "DOOM2  -devparm -WARP 01")


def test_level_refused_then_accepted(ctx):
    flows = ctx.platform.flows
    s = ctx.play()
    flows.to_main_menu(s)
    check_level_menu(flows.open_level_menu(s))
    flows.refuse_level_entries(s, ("33", "0", ""))
    s.line(" 7 ")
    flows.main_menu_key(s, "1")
    launched_with(s, ["-devparm", "-WARP", "07"])


def test_options_and_difficulty(ctx):
    flows = ctx.platform.flows
    s = ctx.play()
    flows.to_main_menu(s)
    screen = flows.open_options_menu(s)
    check_shows(screen, FIXED_SCREENS["options_menu"], "options_menu")
    check_attr(screen, range(1, 26), 14, 4, what="options menu")
    check(screen.cursor_visible and (screen.cursor_row, screen.cursor_col) == (18, 1),
          "typing starts at row 18, column 1", screen)
    flows.options_entry(s, "10")
    prompt = s.wait_for(flows.is_more_prompt, "the more-parameters prompt")
    check_shows(prompt, FIXED_SCREENS["more_prompt"], "more_prompt")
    check(not prompt.cursor_visible, "no cursor at the one-key prompt", prompt)
    for key in ("Enter", "x"):
        s.keys(key)
        s.hold_unchanged(prompt, 0.2, "the more-parameters prompt ignores %s" % key)
    s.keys("y")
    flows.options_entry(s, "13")
    menu = s.wait_for(flows.is_difficulty_menu, "the difficulty menu")
    check_shows(menu, FIXED_SCREENS["difficulty_menu"], "difficulty_menu")
    check_attr(menu, range(1, 26), 14, 4, what="difficulty menu")
    s.keys("6")
    s.hold_unchanged(menu, 0.2, "the difficulty menu ignores 6")
    s.keys("4")
    flows.more_answer(s, "N")
    flows.main_menu_key(s, "1")
    launched_with(s, ["-devparm", "-turbo", "255", "-SKILL", "4", "-WARP", "01"])


def test_pwad_prompt_and_confirmation(ctx):
    s = ctx.play()
    ctx.platform.flows.pwad_prompt_and_confirmation(s)
    s.keys("1")  # ends the pause, then launches from the main menu
    launched_with(s, ["-devparm", "-FILE", "MYWAD.WAD", "-WARP", "01"])


def ask_for_pwad(ctx, s):
    ctx.platform.flows.to_main_menu(s)
    s.keys("4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")


def test_pwad_directory_listing(ctx):
    """/D runs the interpreter's own DIR /P *.WAD, a page at a time, then asks again."""
    names = ["LEVEL%02d.WAD" % n for n in range(1, 41)]
    files = {name: "PWAD" for name in names}
    files["README.TXT"] = "not a PWAD"
    s = ctx.play(files=files)
    ask_for_pwad(ctx, s)
    s.line("/d")  # upper-cased before it is compared
    platform = ctx.platform
    screen = platform.flows.page_through_listing(s, [platform.listed(n) for n in names], platform.listing_paused,
                                                 platform.listing_next_key)
    check(screen.cursor_col == 1 and screen.cursor_visible, "typing starts at column 1 under the question", screen)
    s.line("x")
    s.wait_text(PRESS_A_KEY)
    s.keys("6")
    closing_rows(s.wait_exit(), 1)
    check(s.game_args() is None, "nothing but DIR was run")


def test_pwad_name_typed_ahead_of_the_listing(ctx):
    """"/d Enter mywad Enter" in one burst: the listing, then the name that
    was typed while it ran, kept for the question that follows."""
    s = ctx.play(files={"ONE.WAD": "PWAD", "TWO.WAD": "PWAD"})
    ask_for_pwad(ctx, s)
    s.keys("/", "d", "Enter", "m", "y", "w", "a", "d", "Enter")
    confirmation = "Got it. Added" + " " * 15 + "MYWAD.WAD."
    screen = s.wait_for(lambda x: x.find(PRESS_A_KEY) is not None, "Press a key... after the name")
    row = screen.find(PRESS_A_KEY)[0]
    check(row > 11 and screen.row_text(row - 1) == confirmation, "the name typed ahead was added", screen)
    check(screen.contains(ctx.platform.listed("ONE.WAD")) and screen.contains(ctx.platform.listed("TWO.WAD")),
          "the listing above it", screen)
    s.keys("x")
    s.wait_for(ctx.platform.flows.is_main_menu, "the main menu")
    s.keys("6")
    closing_rows(s.wait_exit(), 1)
