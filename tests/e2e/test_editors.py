"""The setting editors: level, options, difficulty and PWAD, each ending in
a launch whose command line the recording interpreter catches."""
import os

from harness import (DIFFICULTY_MENU, LEVEL_PROMPT, LEVEL_PROMPT_ROW, OPTIONS_MENU, PRESS_A_KEY, choose_level,
                     PWAD_QUESTION, check, check_attr, check_level_menu, check_rows, is_difficulty_menu,
                     is_main_menu, is_more_prompt, is_options_menu, launched_with, MAIN_MENU, main_menu_key, more_answer,
                     open_level_menu, open_options_menu, options_entry, refuse_level_entries, to_main_menu)

# -- level -------------------------------------------------------------------

def test_level_menu_screen_and_choice(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    screen = open_level_menu(s)
    check_level_menu(screen)
    choose_level(s, "15", screen)
    s.wait_for(is_main_menu, "the main menu after an accepted level")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -WARP 15")


def test_level_menu_refuses_and_redraws(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    open_level_menu(s)
    refuse_level_entries(s, ("33", "0", "99", "1a", "+5", "1.5", "1 2", "-1", ""))
    # A comma: the line input itself asks again, at column 1 of a lower row.
    s.type("1,2")
    s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT + "1,2"), "1,2 echoed")
    s.keys("Enter")
    screen = s.wait_for(lambda x: x.row_text(17).startswith("Redo from start") and
                        x.row_text(18, trim=False).startswith(LEVEL_PROMPT), "Redo from start and the prompt again")
    check((screen.cursor_row, screen.cursor_col) == (18, len(LEVEL_PROMPT) + 1), "typing goes on behind the new prompt",
          screen)
    s.type("12")
    s.keys("Enter")
    s.wait_for(is_main_menu, "the main menu")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -WARP 12")


def test_invalid_number_reaches_the_terminal(ctx):
    """Shown only for an instant, the message is still sent, each time, before the redraw."""
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    sent = s.record_output()
    to_main_menu(s)
    open_level_menu(s)
    refuse_level_entries(s, ("33", ""))
    # The redraw sends only the cells that differ: the row the message took
    # is given back its menu text.
    row_back = b"14) The Inmost"

    def two_messages_each_redrawn():
        data = sent()
        parts = data.split(b"Invalid number.")
        return data if len(parts) == 3 and row_back in parts[1] and row_back in parts[2] else None
    ctx.wait_file(two_messages_each_redrawn, "two messages on the terminal, each followed by the redraw")


def test_level_stored_forms(ctx):
    for entry, stored in (("9", "09"), ("007", "007"), (" 7 ", "07"), ("32", "32")):
        c = ctx.sub(entry.strip() or "blank")
        s = c.session().start(env={"COMSPEC": c.recorder()})
        to_main_menu(s)
        open_level_menu(s)
        s.line(entry)
        s.wait_for(is_main_menu, "the main menu after the level %r" % entry)
        s.keys("1")
        launched_with(c, s, "DOOM2 -devparm -WARP " + stored)
        s.kill()


# -- options and difficulty ----------------------------------------------------

def test_options_menu_nomonsters(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    screen = open_options_menu(s)
    check_rows(screen, 1, OPTIONS_MENU + [""] * 9)
    check_attr(screen, range(1, 26), 14, 4, what="options menu")
    check(screen.cursor_visible and (screen.cursor_row, screen.cursor_col) == (18, 1),
          "typing starts at row 18, column 1", screen)
    options_entry(s, "3")
    prompt = s.wait_for(is_more_prompt, "the more-parameters prompt")
    check(not prompt.cursor_visible, "no cursor at the one-key prompt", prompt)
    for key in ("Enter", "Space", "x", "C-c", "Escape"):
        s.keys(key)
        s.hold_unchanged(prompt, 0.15, "the more-parameters prompt ignores %s" % key)
    s.keys("N")
    s.wait_for(is_main_menu, "the main menu after N")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -nomonsters -WARP 01")


def test_options_menu_entries_and_answers(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    open_options_menu(s)
    for entry in ("0", "15", "abc", "05", "3,"):
        options_entry(s, entry)
        if entry == "3,":
            s.wait_for(lambda x: x.contains("Redo from start"), "Redo from start")
            s.type("99")  # the repeated input takes the next line; 99 redraws the menu
            s.keys("Enter")
        s.wait_for(is_options_menu, "the options menu redrawn after %r" % entry)
    options_entry(s, " 3 ")
    more_answer(s, "y")
    options_entry(s, "10")
    more_answer(s, "Y")
    options_entry(s, "1")
    more_answer(s, "y")
    options_entry(s, "9")
    more_answer(s, "n")
    main_menu_key(s, "5")
    options_entry(s, "14")
    s.wait_for(is_main_menu, "the main menu straight after 14")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -nomonsters -turbo 255 -fast -fast -WARP 01")


def test_difficulty_menu(ctx):
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    open_options_menu(s)
    options_entry(s, "13")
    screen = s.wait_for(is_difficulty_menu, "the difficulty menu")
    check_rows(screen, 1, DIFFICULTY_MENU + [""] * 18)
    check_attr(screen, range(1, 26), 14, 4, what="difficulty menu")
    for key in ("0", "6", "a", "Escape", "Enter"):
        s.keys(key)
        s.hold_unchanged(screen, 0.15, "the difficulty menu ignores %s" % key)
    s.keys("4")
    more_answer(s, "Y")
    options_entry(s, "13")
    s.wait_for(lambda x: x.row_text(1) == DIFFICULTY_MENU[0], "the difficulty menu again")
    s.keys("1")
    more_answer(s, "N")
    main_menu_key(s, "1")
    launched_with(ctx, s, "DOOM2 -devparm -SKILL 4 -SKILL 1 -WARP 01")


# -- PWAD ----------------------------------------------------------------------

def test_pwad_names_as_typed(ctx):
    """Names go in upper-cased and otherwise untouched, all in one -FILE group."""
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    for name in ("mywad.wad", "my wad", ""):
        main_menu_key(s, "4")
        s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")
        s.line(name)
        screen = s.wait_for(lambda x: x.row_text(11) == PRESS_A_KEY, "the confirmation")
        shown = name.upper() + ".WAD."
        check(screen.row_text(10) == "Got it. Added" + " " * 15 + shown, "confirmation of %r" % name, screen)
        s.keys("x")
    main_menu_key(s, "1")
    launched_with(ctx, s, "DOOM2 -devparm -FILE MYWAD.WAD.WAD MY WAD.WAD .WAD -WARP 01")


def test_pwad_name_beyond_ascii_reaches_the_interpreter_in_utf8(ctx):
    """Typed as UTF-8, kept as code page 437 inside, handed over as UTF-8 again."""
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    main_menu_key(s, "4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")
    s.line("café")
    s.wait_for(lambda x: x.row_text(10) == "Got it. Added" + " " * 15 + "CAFé.WAD.", "the confirmation")
    s.keys("1")
    ctx.wait_file(ctx.recorded, "the interpreter to be started")
    with open(os.path.join(ctx.work, "interpreter.argv"), "rb") as f:
        recorded = f.read()
    check(recorded == b"/C\nDOOM2 -devparm -FILE CAF\xc3\xa9.WAD -WARP 01\n", "interpreter arguments %r" % recorded)


def test_pwad_listing_shows_control_bytes_in_names_as_stand_ins(ctx):
    """A name holding ESC [2J would blank the screen if its bytes reached the terminal."""
    for name in [b"\x1b[2Jx.wad", b"plain.wad"]:
        with open(os.path.join(ctx.tmp.encode(), name), "w") as f:
            f.write("PWAD")
    s = ctx.session().start()
    to_main_menu(s)
    s.keys("4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")
    s.line("/D")
    screen = s.wait_for(lambda x: x.contains("bytes free") and x.row_text(x.cursor_row - 1) == PWAD_QUESTION[1],
                        "the listing and the question again")
    check(screen.find("?[2JX") is not None, "the name with its ESC shown as ?", screen)
    check(screen.find("PLAIN") is not None and screen.find("2 file(s)") is not None, "both files listed", screen)
    check_rows(screen, 1, MAIN_MENU)  # not blanked


def test_pwad_listing_in_a_removed_folder_says_so(ctx):
    s = ctx.session().start()
    to_main_menu(s)
    os.rmdir(ctx.tmp)
    s.keys("4")
    s.wait_for(lambda x: x.row_text(8) == PWAD_QUESTION[1], "the PWAD question")
    s.line("/D")
    screen = s.wait_for(lambda x: x.row_text(x.cursor_row - 1) == PWAD_QUESTION[1] and x.cursor_row > 10,
                        "the question again")
    check(screen.find("Invalid directory") is not None, "the listing says the folder is gone", screen)
    check(screen.find("Directory of") is None, "no other folder is listed instead", screen)


def test_level_entry_edited_with_keys(ctx):
    # Esc clears, Left and Del take out a typo, Home and Ins put a digit in
    # front: the value is what the line shows when Enter is pressed.
    s = ctx.session().start(env={"COMSPEC": ctx.recorder()})
    to_main_menu(s)
    open_level_menu(s)

    def shows(text):
        s.wait_for(lambda x: x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT + text) if text else
                   x.row_text(LEVEL_PROMPT_ROW).endswith(LEVEL_PROMPT.rstrip()), "the entry shows %r" % text)

    s.type("99")
    shows("99")
    s.keys("Escape")
    shows("")
    s.type("3x")
    shows("3x")
    s.keys("Left", "DC")
    shows("3")
    s.keys("Home", "IC")
    s.type("1")
    shows("13")
    s.keys("Enter")
    s.wait_for(is_main_menu, "the main menu")
    s.keys("1")
    launched_with(ctx, s, "DOOM2 -devparm -WARP 13")
