"""The setting editors as only a terminal shows them: the bytes sent for a
message the redraw wipes at once, a name typed beyond ASCII handed over
in the terminal's UTF-8, and the PWAD listing of a POSIX folder (a name
with control bytes, a folder removed under the program). The editors'
flows themselves are the shared scenarios'."""
import os

from harness import MAIN_MENU, PWAD_QUESTION, check, check_rows, main_menu_key, open_level_menu, \
    refuse_level_entries, to_main_menu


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
