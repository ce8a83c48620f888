"""A run that ends without its game: the shipped interpreter finds no
DOOM2 (the other early ends are the shared scenarios')."""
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

