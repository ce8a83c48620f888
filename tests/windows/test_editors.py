"""The line editor's keys as the console delivers them (the editors'
flows themselves are the shared scenarios')."""
from common.checks import check
from screens import launched_with, main_menu_key, open_level_menu, to_main_menu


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
