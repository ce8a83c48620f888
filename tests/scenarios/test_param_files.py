"""Parameter files written from the options menu, byte for byte: a new
file, a second line, the 8.3 name, the end-of-file mark rule, a folder
that does not exist; a file loaded for the launch; and the failure report
for an empty name."""
from common.checks import check
from common.screens import HIT_ANY_KEY, PRESS_A_KEY, wait_report
from scenarios.platforms import FAILURE_EXIT
from scenarios.steps import check_rows_after_end, closing_rows, end_exit_prompt, launched_with

LOAD_PROMPT = ["Please enter the filename of the alternate parameter file you wish", "to load...."]


def test_create_parameter_file(ctx):
    flows = ctx.platform.flows
    s = ctx.play()
    flows.write_nomonsters_file(s)
    check(s.user_files() == ["PARAMS.TXT"], "the file is named PARAMS.TXT: %s" % s.user_files())
    content = s.file_bytes("PARAMS.TXT")
    check(content == b"-devparm -nomonsters\r\n", "file content %r" % content)

    s.keys("x")  # back at the main menu, not the options menu
    flows.main_menu_key(s, "5")
    flows.create_parameter_file(s, "Params.Txt")
    s.wait_text(PRESS_A_KEY)
    content = s.file_bytes("PARAMS.TXT")
    check(content == b"-devparm -nomonsters\r\n" * 2, "a second line appended: %r" % content)

    s.keys("x")
    flows.main_menu_key(s, "5")
    flows.create_parameter_file(s, "params.text")
    s.wait_text(PRESS_A_KEY)
    check(s.file_bytes("PARAMS.TEX") == b"-devparm -nomonsters\r\n", "params.text makes PARAMS.TEX: %s" %
          s.user_files())
    s.keys("6")
    closing_rows(s.wait_exit(), 1)


def test_end_of_file_mark(ctx):
    """A Ctrl-Z among the last 128 bytes is where the line goes; the file is
    never shortened; existing files are found whatever the case typed."""
    middle = bytearray(b"".join(b"%03d" % n for n in range(100)))  # 300 bytes of digits
    middle[250] = 26
    far = bytearray(b"x" * 300)
    far[10] = 26  # more than 128 bytes before the end: not looked at
    files = {"lastz.txt": b"first line\r\n\x1a", "MIDDLEZ.TXT": bytes(middle), "FARZ.TXT": bytes(far)}
    flows = ctx.platform.flows
    s = ctx.play(files=files)
    flows.to_main_menu(s)
    line = b"-devparm\r\n"  # 10 bytes
    for name in ("LASTZ.TXT", "middlez.txt", "farz.txt"):
        flows.main_menu_key(s, "5")
        flows.create_parameter_file(s, name)
        s.wait_text(PRESS_A_KEY)
        s.keys("x")
    s.wait_text("Please choose a number.")
    check(s.file_bytes("LASTZ.TXT") == b"first line\r\n" + line, "lastz.txt: %r" % s.file_bytes("LASTZ.TXT"))
    expected = bytes(middle[:250]) + line + bytes(middle[260:])
    got = s.file_bytes("MIDDLEZ.TXT")
    check(got == expected and len(got) == 300, "MIDDLEZ.TXT: bytes 250-259 become the line, 300 bytes stay: %r"
          % got)
    check(s.file_bytes("FARZ.TXT") == bytes(far) + line, "FARZ.TXT: the line after the last byte: %r" %
          s.file_bytes("FARZ.TXT"))
    check(sorted(s.user_files()) == ["FARZ.TXT", "MIDDLEZ.TXT", "lastz.txt"],
          "existing files are found in any case, no new ones: %s" % s.user_files())


def test_missing_folder_is_path_not_found(ctx):
    flows = ctx.platform.flows
    s = ctx.play()
    flows.to_main_menu(s)
    flows.open_options_menu(s)
    flows.create_parameter_file(s, "nofolder\\params.txt")
    screen, _ = wait_report(s, "Path not found")
    end_exit_prompt(s, screen)
    check(s.user_files() == [], "no file written: %s" % s.user_files())


def test_load_prompt_launches_with_the_file(ctx):
    """Option 11 and a name: the launch is the file and the level, nothing
    chosen before it (option 3 here) and no -devparm."""
    flows = ctx.platform.flows
    s = ctx.play()
    flows.to_main_menu(s)
    flows.open_options_menu(s)
    flows.options_entry(s, "3")
    flows.more_answer(s, "Y")
    flows.options_entry(s, "11")
    screen = s.wait_for(lambda x: x.row_text(19) == LOAD_PROMPT[0] and x.row_text(20) == LOAD_PROMPT[1],
                        "the load prompt on rows 19 and 20")
    check((screen.cursor_row, screen.cursor_col) == (21, 1), "the name is typed on row 21", screen)
    s.line("game.rsp")
    launched_with(s, ["@game.rsp", "-WARP", "01"])


def test_empty_create_name_fails(ctx):
    s = ctx.play(users_console=True)
    screen = ctx.platform.flows.empty_create_name_report(s)
    check(s.user_files() == [], "no file written: %s" % s.user_files())
    final = end_exit_prompt(s, screen)
    h = final.find(HIT_ANY_KEY)
    check(h is not None, "the exit prompt stays", final)
    row = ctx.platform.exit_prompt_row_after_key
    check(row is None or h[0] == row, "the key ends the prompt with a line end (one scroll)", final)
    check_rows_after_end(ctx, final, h[0] + 1, FAILURE_EXIT)
    ctx.platform.check_given_back(final)
