"""Parameter files written from the options menu, byte for byte: a new
file, a second line, the end-of-file mark rule, the 8.3 name; and the
failure report for an empty name."""
from harness import check
from screens import (HIT_ANY_KEY, PRESS_A_KEY, closing_rows, create_parameter_file, empty_create_name_report,
                     end_exit_prompt, main_menu_key, to_main_menu, write_nomonsters_file)


def test_create_parameter_file(ctx):
    s = ctx.session().start()
    write_nomonsters_file(s)
    check(s.user_files() == ["PARAMS.TXT"], "the file is named PARAMS.TXT: %s" % s.user_files())
    content = s.file_bytes("PARAMS.TXT")
    check(content == b"-devparm -nomonsters\r\n", "file content %r" % content)

    s.keys("x")  # back at the main menu, not the options menu
    main_menu_key(s, "5")
    create_parameter_file(s, "Params.Txt")
    s.wait_text(PRESS_A_KEY)
    content = s.file_bytes("PARAMS.TXT")
    check(content == b"-devparm -nomonsters\r\n" * 2, "a second line appended: %r" % content)

    s.keys("x")
    main_menu_key(s, "5")
    create_parameter_file(s, "params.text")
    s.wait_text(PRESS_A_KEY)
    check(s.file_bytes("PARAMS.TEX") == b"-devparm -nomonsters\r\n", "params.text makes PARAMS.TEX: %s" %
          s.user_files())
    s.keys("6")
    closing_rows(s.wait_exit(), 1)


def test_end_of_file_mark(ctx):
    """A Ctrl-Z among the last 128 bytes is where the line goes; the file is never shortened."""
    middle = bytearray(b"".join(b"%03d" % n for n in range(100)))  # 300 bytes of digits
    middle[250] = 26
    far = bytearray(b"x" * 300)
    far[10] = 26  # more than 128 bytes before the end: not looked at
    files = {"LASTZ.TXT": b"first line\r\n\x1a", "MIDDLEZ.TXT": bytes(middle), "FARZ.TXT": bytes(far)}
    s = ctx.session().start(files=files)
    to_main_menu(s)
    line = b"-devparm\r\n"  # 10 bytes
    for name in ("lastz.txt", "middlez.txt", "farz.txt"):
        main_menu_key(s, "5")
        create_parameter_file(s, name)
        s.wait_text(PRESS_A_KEY)
        s.keys("x")
    s.wait_text("Please choose a number.")
    check(s.file_bytes("LASTZ.TXT") == b"first line\r\n" + line, "LASTZ.TXT: %r" % s.file_bytes("LASTZ.TXT"))
    expected = bytes(middle[:250]) + line + bytes(middle[260:])
    got = s.file_bytes("MIDDLEZ.TXT")
    check(got == expected and len(got) == 300, "MIDDLEZ.TXT: bytes 250-259 become the line, 300 bytes stay: %r"
          % got)
    check(s.file_bytes("FARZ.TXT") == bytes(far) + line, "FARZ.TXT: the line after the last byte: %r" %
          s.file_bytes("FARZ.TXT"))


def test_empty_create_name_fails(ctx):
    s = ctx.session().start()
    screen = empty_create_name_report(s)
    check(s.user_files() == [], "no file written: %s" % s.user_files())
    final = end_exit_prompt(s, screen)
    h = final.find(HIT_ANY_KEY)
    check(h is not None and h[0] == 24, "the key ends the prompt with a line end (one scroll)", final)
