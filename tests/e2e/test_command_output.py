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
