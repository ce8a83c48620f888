"""What DOS itself sees of a run: the start-up refusals on an old DOS and
in too little memory (DOSBox's VER SET and LOADFIX make them), an
interpreter with no room to load in, and the machine given back at every
end. VECS.COM notes the vectors Portalix
takes, DOS's BREAK setting and the cursor's shape before the program and
again after it; before, it also turns BREAK on and makes the cursor a
block, as a user's own might be."""
from harness import check, check_rows
from screens import (FAILURE_EXIT, HIT_ANY_KEY, MAIN_MENU, NORMAL_EXIT, break_at_level_prompt,
                     empty_create_name_report, end_exit_prompt, main_menu_key, to_main_menu, wait_report)

RECORD_BYTES = 27  # six vectors of 4 bytes, the BREAK setting, the cursor's shape


def startup_output(ctx, before):
    """PORTALIX run after the line before, its output in OUT.TXT: (exit code, output)."""
    s = ctx.session().start(command="%s\nPORTALIX >OUT.TXT" % before)
    final = s.wait_exit(timeout=10)
    check(not final.contains("Please choose a number."), "no screen of Portalix's", final)
    return final.exit_code, s.file_bytes("OUT.TXT")


def test_dos_2_0_is_refused_before_the_first_screen(ctx):
    rc, output = startup_output(ctx, "VER SET 2 0")
    check(output == b"\r\nRequires DOS 2.10 or later\r\n" and rc == FAILURE_EXIT,
          "the refusal and exit code %s, got %r and %s" % (FAILURE_EXIT, output, rc))


def test_dos_1_ends_it_quietly(ctx):
    rc, output = startup_output(ctx, "VER SET 1 0")
    check(output == b"" and rc == NORMAL_EXIT, "a quiet end, got %r and exit code %s" % (output, rc))


def test_too_little_memory_is_refused_before_the_first_screen(ctx):
    s = ctx.session().start(command="LOADFIX -590 PORTALIX")
    final = s.wait_exit(timeout=10)
    r = final.find("590 kb allocated.")
    check(r is not None and [final.row_text(r[0] + i) for i in (1, 2, 3)] == ["", "Out of memory", "590 kb freed."],
          "CR LF, Out of memory, CR LF between LOADFIX's lines", final)


def test_an_interpreter_with_no_room_to_load_is_out_of_memory(ctx):
    """Portalix fits beside LOADFIX's 540 KB; a COMSPEC of 60,000 bytes
    does not (DOS error 8)."""
    with open(ctx.paths["helpers"]["tail"], "rb") as f:
        interpreter = f.read().ljust(60000, b"\x90")
    s = ctx.session().start(files={"BIG.COM": interpreter}, env={"COMSPEC": "C:\\BIG.COM"},
                            command="LOADFIX -540 PORTALIX")
    to_main_menu(s)
    main_menu_key(s, "1")
    screen, row = wait_report(s, "Out of memory")
    check_rows(screen, 1, MAIN_MENU)
    check(row == 8 and screen.row_text(10) == HIT_ANY_KEY, "the report on row 8, the exit prompt on row 10", screen)
    s.hold_unchanged(screen, 0.6, "the exit prompt waits for a key")
    s.keys("x")
    s.wait_exit()  # LOADFIX's exit code, not Portalix's
    check(s.tail() is None, "the interpreter did not run: %r" % s.tail())


def records(s):
    data = s.file_bytes("VECS.BIN") or b""
    if len(data) % RECORD_BYTES:
        return None  # VECS.COM is still writing
    return [data[i:i + RECORD_BYTES] for i in range(0, len(data), RECORD_BYTES)]


def run_between_notes(ctx, play, first="VECS 1", files=None, count=2):
    """first (VECS 1), then Portalix played by play(s), then VECS: the records."""
    with open(ctx.paths["helpers"]["vecs"], "rb") as f:
        files = dict(files or {}, **{"VECS.COM": f.read()})
    s = ctx.session().start(files=files, command="%s\nPORTALIX" % first, after=["VECS"])
    play(s)
    return ctx.wait_file(lambda: (lambda got: got if got and len(got) == count else None)(records(s)),
                         "%d records in VECS.BIN" % count)


def given_back(ctx, play):
    before, after = run_between_notes(ctx, play)
    check(after == before, "vectors, BREAK and cursor shape after the end: %s, before: %s" % (after.hex(),
                                                                                           before.hex()))


def test_the_machine_is_given_back_after_exit(ctx):
    given_back(ctx, lambda s: (to_main_menu(s), main_menu_key(s, "6")))


def test_the_machine_is_given_back_after_the_game(ctx):
    given_back(ctx, lambda s: (to_main_menu(s), main_menu_key(s, "1")))


def test_the_machine_is_given_back_after_a_failure_report(ctx):
    given_back(ctx, lambda s: end_exit_prompt(s, empty_create_name_report(s)))


def test_the_machine_is_given_back_after_a_break(ctx):
    given_back(ctx, lambda s: end_exit_prompt(s, break_at_level_prompt(s)))


def test_the_break_setting_the_game_left_is_the_users(ctx):
    """BREAK is off at the start; the game stand-in turns it on (and makes
    the cursor a block) and notes what it finds. The end keeps BREAK as the
    game left it, and gives back the rest as it was before the start."""
    game = "@ECHO OFF\r\nVECS 1\r\nECHO DOOM2 stand-in ran\r\n"
    before, during, after = run_between_notes(ctx, lambda s: (to_main_menu(s), main_menu_key(s, "1")),
                                              first="VECS", files={"DOOM2.BAT": game}, count=3)
    vectors = slice(0, 16)  # 00h, 09h, 1Bh, 1Ch: DOS's shell has its own 23h and 24h
    check(before[24] == 0 and during[vectors] == before[vectors] and during[24] == 1,
          "the game gets the user's vectors, and BREAK is on in it: %s, before: %s" % (during.hex(), before.hex()))
    check(after[24] == 1, "BREAK stays on after the end: %s" % after.hex())
    check(after[:24] + after[25:] == before[:24] + before[25:],
          "the vectors and the cursor's shape as before the start: %s, before: %s" % (after.hex(), before.hex()))
