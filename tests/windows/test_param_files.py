"""Parameter files written from the options menu through the Windows file
API, byte for byte: a new file, a second line, the 8.3 name, the
end-of-file mark rule, a folder that does not exist, a read-only file."""
from common.checks import check
from screens import (PRESS_A_KEY, closing_rows, create_parameter_file, end_exit_prompt, launched_with,
                     main_menu_key, open_options_menu, options_entry, to_main_menu, wait_report,
                     write_nomonsters_file)


def test_create_parameter_file(ctx):
    s = ctx.session().start()
    write_nomonsters_file(s)
    check(s.user_files() == ["PARAMS.TXT"], "the file is named PARAMS.TXT: %s" % s.user_files())
    check(s.file_bytes("PARAMS.TXT") == b"-devparm -nomonsters\r\n", "file content %r" % s.file_bytes("PARAMS.TXT"))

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
    files = {"lastz.txt": b"first line\r\n\x1a", "MIDDLEZ.TXT": bytes(middle), "FARZ.TXT": bytes(far)}
    s = ctx.session().start(files=files)
    to_main_menu(s)
    line = b"-devparm\r\n"  # 10 bytes
    for name in ("LASTZ.TXT", "middlez.txt", "farz.txt"):
        main_menu_key(s, "5")
        create_parameter_file(s, name)
        s.wait_text(PRESS_A_KEY)
        s.keys("x")
    s.wait_text("Please choose a number.")
    check(s.file_bytes("LASTZ.TXT") == b"first line\r\n" + line, "lastz.txt: %r" % s.file_bytes("LASTZ.TXT"))
    expected = bytes(middle[:250]) + line + bytes(middle[260:])
    got = s.file_bytes("MIDDLEZ.TXT")
    check(got == expected and len(got) == 300, "MIDDLEZ.TXT: bytes 250-259 become the line: %r" % got)
    check(s.file_bytes("FARZ.TXT") == bytes(far) + line, "FARZ.TXT: %r" % s.file_bytes("FARZ.TXT"))
    check(sorted(s.user_files()) == ["FARZ.TXT", "MIDDLEZ.TXT", "lastz.txt"],
          "existing files are found in any case, no new ones: %s" % s.user_files())


def test_missing_folder_is_path_not_found(ctx):
    s = ctx.session().start()
    to_main_menu(s)
    open_options_menu(s)
    create_parameter_file(s, "nofolder\\params.txt")
    screen, _ = wait_report(s, "Path not found")
    end_exit_prompt(s, screen)


def test_load_prompt_launches_with_the_file(ctx):
    s = ctx.session().start()
    to_main_menu(s)
    open_options_menu(s)
    options_entry(s, "11")
    s.wait_text("alternate parameter file")
    s.line("my.par")
    launched_with(s, ["@my.par", "-WARP", "01"])
