"""Clear, the level menu, the options and difficulty menus, and the PWAD
prompt with cmd.exe's own DIR for "/D", each ending in a launch whose
arguments the DOOM2.EXE stand-in notes."""
from common.checks import check, check_attr, check_rows
from screens import (CLEARED, MAIN_MENU, PRESS_A_KEY, PWAD_QUESTION, check_golden, check_level_menu, closing_rows,
                     is_difficulty_menu, is_main_menu, is_more_prompt, launched_with, main_menu_key, more_answer, open_level_menu,
                     open_options_menu, options_entry, page_through_listing, pwad_prompt_and_confirmation,
                     refuse_level_entries, to_main_menu)


def test_clear_then_run_has_two_blanks(ctx):
    """The command line TAIL.EXE gets as COMSPEC shows both blanks after
    DOOM2 that Clear's " -devparm" brings, behind "/C "."""
    s = ctx.session().start(tail=True)
    to_main_menu(s)
    s.keys("3")
    screen = s.wait_for(lambda x: x.row_text(7) == CLEARED, "the Clear message on row 7")
    check_rows(screen, 1, MAIN_MENU)
    check_attr(screen, range(1, 26), 14, 4, what="Clear message in yellow on red")
    s.keys("1")  # ends the pause and is then the menu's choice
    final = s.wait_exit(timeout=10)
    check(s.tail() == "/C DOOM2  -devparm -WARP 01", "the interpreter's command line %r" % s.tail(), final)
    check(final.exit_code == 0, "exit code %s" % final.exit_code, final)


def test_level_refused_then_accepted(ctx):
    s = ctx.session().start()
    to_main_menu(s)
    screen = open_level_menu(s)
    check_level_menu(screen)
    refuse_level_entries(s, ("33", "0", ""))
    s.line(" 7 ")
    main_menu_key(s, "1")
    launched_with(s, ["-devparm", "-WARP", "07"])


def test_options_and_difficulty(ctx):
    s = ctx.session().start()
    to_main_menu(s)
    screen = open_options_menu(s)
    check_golden(screen, "options_menu")
    check_attr(screen, range(1, 26), 14, 4, what="options menu")
    check(screen.cursor_visible and (screen.cursor_row, screen.cursor_col) == (18, 1),
          "typing starts at row 18, column 1", screen)
    options_entry(s, "10")
    prompt = s.wait_for(is_more_prompt, "the more-parameters prompt")
    check(not prompt.cursor_visible, "no cursor at the one-key prompt", prompt)
    for key in ("Enter", "x"):
        s.keys(key)
        s.hold_unchanged(prompt, 0.2, "the more-parameters prompt ignores %s" % key)
    s.keys("y")
    options_entry(s, "13")
    menu = s.wait_for(is_difficulty_menu, "the difficulty menu")
    check_golden(menu, "difficulty_menu")
    s.keys("6")
    s.hold_unchanged(menu, 0.2, "the difficulty menu ignores 6")
    s.keys("4")
    more_answer(s, "N")
    main_menu_key(s, "1")
    launched_with(s, ["-devparm", "-turbo", "255", "-SKILL", "4", "-WARP", "01"])


def test_line_editing_keys(ctx):
    """Home, Ins and the cursor's lower half in insert mode, Ctrl-Left and
    Esc reach the line editor as the PC's keys."""
    s = ctx.session().start()
    to_main_menu(s)
    open_level_menu(s)
    s.type("25")
    s.keys("Home", "Insert")
    insert = s.wait_for(lambda x: x.cursor_col == 59, "the cursor at the start of the entry")
    check(insert.cursor_visible and insert.cursor_size >= 40, "the insert-mode cursor is the lower half", insert)
    s.type("1")  # 125
    s.keys("End", "C-Left", "Delete", "Escape")
    s.type("1")
    s.keys("End")
    s.type("9")  # 19
    s.wait_for(lambda x: x.row_text(15).endswith("number: 19"), "the edited entry 19")
    s.keys("Enter")
    main_menu_key(s, "1")
    launched_with(s, ["-devparm", "-WARP", "19"])


def test_pwad_prompt_and_confirmation(ctx):
    s = ctx.session().start()
    pwad_prompt_and_confirmation(s)
    s.keys("1")  # ends the pause, then launches from the main menu
    launched_with(s, ["-devparm", "-FILE", "MYWAD.WAD", "-WARP", "01"])


def test_pwad_directory_listing_with_dir(ctx):
    """/D runs cmd.exe's DIR /P *.WAD in the same console, a page at a
    time; the question comes again below the listing."""
    names = ["LEVEL%02d.WAD" % n for n in range(1, 41)]
    files = {name: "PWAD" for name in names}
    files["README.TXT"] = "not a PWAD"
    s = ctx.session().start(files=files)
    to_main_menu(s)
    s.keys("4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")
    s.line("/d")  # upper-cased before it is compared

    def paused(x):
        return any("Press" in x.row_text(r) for r in range(max(1, x.cursor_row - 1), x.cursor_row + 1))

    # Wine's cmd.exe reads a line at its pause where Windows takes any key;
    # Enter does for both.
    screen = page_through_listing(s, names, paused, "Enter")
    check(screen.cursor_col == 1 and screen.cursor_visible, "typing starts at column 1 under the question", screen)
    s.line("x")
    s.wait_text(PRESS_A_KEY)
    s.keys("6")
    final = s.wait_exit()
    closing_rows(final, 1)
    check(s.doom2_args() is None, "nothing but DIR was run")


def test_pwad_name_typed_ahead_of_the_listing(ctx):
    """"/d Enter mywad Enter" in one burst: cmd.exe's DIR runs in the console
    and reads nothing, so the name waits in the console's input for the
    question that follows."""
    s = ctx.session().start(files={"ONE.WAD": "PWAD", "TWO.WAD": "PWAD"})
    to_main_menu(s)
    s.keys("4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")
    s.keys("/", "d", "Enter", "m", "y", "w", "a", "d", "Enter")
    confirmation = "Got it. Added" + " " * 15 + "MYWAD.WAD."
    screen = s.wait_for(lambda x: x.row_text(x.cursor_row) == PRESS_A_KEY, "Press a key... after the name")
    check(screen.row_text(screen.cursor_row - 1) == confirmation, "the name typed ahead was added", screen)
    check(screen.contains("ONE.WAD") and screen.contains("TWO.WAD"), "the listing above it", screen)
    s.keys("x")
    s.wait_for(is_main_menu, "the main menu")
    s.keys("6")
    closing_rows(s.wait_exit(), 1)
