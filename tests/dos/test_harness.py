"""The harness checked against DEVTEST.COM, a program of its own whose
screen is known: snapshots, attributes, the cursor, typed keys, the exit
code and the files on drive C:."""
from harness import check, check_attr


def devtest(ctx):
    return ctx.session().start(program=ctx.paths["helpers"]["devtest"])


def test_snapshot_keys_cursor_and_exit_code(ctx):
    s = devtest(ctx)
    screen = s.wait_text("DEVTEST READY")
    check(screen.find("DEVTEST READY") == (1, 11), "title at row 1, column 11", screen)
    check_attr(screen, [1], 14, 1, cols=range(11, 24), what="title in yellow on blue")
    check_attr(screen, range(2, 26), 7, 0, blanks_fg=True, what="the rest light grey on black")
    check((screen.cursor_row, screen.cursor_col) == (3, 1) and screen.cursor_visible,
          "the cursor waits at row 3, column 1", screen)
    text = 'Hello, World! {}~|<>:"?@/\\'
    s.type(text)
    screen = s.wait_for(lambda x: x.row_text(3) == text, "the typed text echoed on row 3")
    check_attr(screen, [3], 14, 4, cols=range(1, len(text) + 1), what="echo in yellow on red")
    check((screen.cursor_row, screen.cursor_col) == (3, len(text) + 1), "the cursor behind the echo", screen)
    s.hold_unchanged(screen, 0.3, "the screen stays while nothing is typed")
    s.keys("Enter", "Escape", "BSpace", "Space")
    screen = s.wait_for(lambda x: x.cell(3, len(text) + 4).code == 32 and x.cursor_col == len(text) + 5,
                        "four more cells echoed")
    check([screen.cell(3, len(text) + i).code for i in range(1, 4)] == [13, 27, 8],
          "Enter, Escape and Backspace deliver 13, 27 and 8", screen)
    s.keys("q")
    final = s.wait_exit()
    check(final.exit_code == 3, "DEVTEST ends with exit code 3, noted %s" % final.exit_code, final)
    check(final.row_text(3).startswith(text), "the last screen stays after the end", final)
    check(s.user_files() == [], "no other files on C: %s" % s.user_files())


def test_stand_in_game_notes_its_arguments(ctx):
    """DOOM2.BAT records more than nine arguments, one a line."""
    args = ["-devparm"] + ["-FILE W%d.WAD" % n for n in range(5)] + ["-WARP", "01"]
    s = ctx.session().start(program=ctx.paths["helpers"]["devtest"], command="CALL DOOM2 " + " ".join(args))
    s.wait_exit()
    got = s.doom2_args()
    check(got == " ".join(args).split(), "recorded arguments %r" % got)
    check(s.screen().contains("DOOM2 stand-in ran"), "the stand-in says it ran", s.last)


def test_command_tail_recorder(ctx):
    """TAIL.COM, started as COMSPEC would be, keeps its tail byte for byte."""
    s = ctx.session().start(program=ctx.paths["helpers"]["devtest"], tail=True,
                            command="TAIL /C DOOM2  -devparm -WARP 01")
    s.wait_exit()
    tail = s.tail()
    check(tail == b"\x1c /C DOOM2  -devparm -WARP 01\r", "tail %r" % tail)
