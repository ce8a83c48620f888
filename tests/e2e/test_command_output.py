"""What a command leaves behind: the rows it scrolled off the top of the
screen stay readable in the terminal's own scrollback."""
from harness import check, to_main_menu

SIXTY_LINES = """#!/bin/sh
i=1
while [ $i -le 60 ]; do
    echo "line $i"
    i=$((i + 1))
done
"""


def test_rows_scrolled_off_are_in_the_scrollback(ctx):
    comspec = ctx._script(ctx.work + "/sixty.sh", SIXTY_LINES)
    s = ctx.session().start(env={"COMSPEC": comspec})
    to_main_menu(s)
    s.keys("1")
    final = s.wait_exit()
    history = s.scrollback()
    rows = history + [final.row_text(r) for r in range(1, 26)]
    numbered = [r for r in rows if r.startswith("line ")]
    check(numbered == ["line %d" % n for n in range(1, 61)],
          "every line once and in order, above and on the screen: %r" % numbered, final)
    check(history and history[-1].startswith("line "), "the scrollback ends with the row above the screen: %r"
          % history[-3:], final)
    first = history.index("line 1")
    check("Please choose a number. (1 - 6)" in history[:first], "the menu scrolled off before the command's lines",
          final)


READS_A_NAME = """#!/bin/sh
printf 'Your name? '
read name
echo "Hello, $name."
"""


def test_a_line_the_command_reads_is_shown_as_it_is_typed(ctx):
    comspec = ctx._script(ctx.work + "/name.sh", READS_A_NAME)
    s = ctx.session().start(env={"COMSPEC": comspec})
    to_main_menu(s)
    s.keys("1")
    s.wait_text("Your name?")
    s.type("Ranger")
    typed = s.wait_text("Your name? Ranger")
    check(not typed.contains("Hello"), "the command has not had the line before Enter", typed)
    s.keys("Enter")
    final = s.wait_exit()
    check(final.contains("Hello, Ranger."), "the command read the line typed", final)
