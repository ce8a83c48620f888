"""Keys as the Windows console reports them, beyond what xdotool can type."""
from harness import check
from screens import OPTIONS_ENTRY_ROW, open_options_menu, to_main_menu


def test_a_key_held_down_types_every_repeat_the_console_counted(ctx):
    """A key's repeats that come faster than they are read are one record
    with their count; each is a key press of its own."""
    s = ctx.session().start()
    to_main_menu(s)
    open_options_menu(s)
    s.hold_key("b", 3)
    s.type("c")
    screen = s.wait_for(lambda x: x.row_text(OPTIONS_ENTRY_ROW) != "" and x.row_text(OPTIONS_ENTRY_ROW)[-1:] == "c",
                        "the c typed after the held b")
    check(screen.row_text(OPTIONS_ENTRY_ROW) == "bbbc", "three b's and the c", screen)
