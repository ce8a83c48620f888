"""A run that ends without its game: the shipped interpreter finds no
DOOM2 (the other early ends are the shared scenarios')."""
import os
import subprocess

from harness import MAIN_MENU, check, check_rows, closing_rows, to_main_menu


def test_game_not_found_then_closing_screen(ctx):
    """No DOOM2 anywhere: the shipped interpreter says so and the run ends normally."""
    s = ctx.session().start(env={"COMSPEC": ctx.lone_interpreter()}, shell_after=True)
    to_main_menu(s)
    s.keys("1")
    screen = s.wait_text("rc=")
    at = screen.find("Bad command or file name")
    check(at is not None and at[0] >= 7, "the interpreter's message under the menu", screen)
    check_rows(screen, 1, MAIN_MENU)
    closing_rows(screen, at[0] + 1)
    check(screen.row_text(at[0] + 9) == "rc=0", "exit status 0 below the closing screen", screen)



def test_the_interpreter_exits_as_a_shell_does_on_a_bad_command(ctx):
    """127 for nothing of that name, 126 for a file that is not a program;
    the message is the same. Portalix itself ends with 0 after either (above)."""
    with open(os.path.join(ctx.tmp, "NOTAPROG"), "w") as f:
        f.write("\x7fELF but not one\n")
    os.chmod(os.path.join(ctx.tmp, "NOTAPROG"), 0o755)
    for line, status in (("NOGAME -devparm", 127), ("notaprog", 126), ("", 0)):
        proc = subprocess.run([ctx.lone_interpreter(), "/C", line], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=10, cwd=ctx.tmp, env={"PATH": "/usr/bin:/bin"})
        message = b"Bad command or file name\r\n" if status else b""
        check(proc.returncode == status and proc.stdout == message,
              "/C %r: status %d, stdout %r" % (line, proc.returncode, proc.stdout))
