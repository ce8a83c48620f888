"""What a command shows: the rows it scrolled off the top of the screen
stay readable in the terminal's own scrollback, a line it reads is shown
as it is typed, and in a Latin-1 locale it speaks Latin-1."""

from harness import check, to_main_menu
from test_terminal_answers import PtyRun
from test_terminal_modes import LATIN1_LOCALE, _locale_installed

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


ASKS_IN_LATIN1 = """#!/bin/sh
printf 'Caf\\351? '
read word
printf '[%s] ' "$word"
printf '%s' "$word" | od -An -tx1
"""


def test_a_command_in_a_latin1_locale_shows_and_reads_latin1(ctx):
    _locale_installed(LATIN1_LOCALE)
    comspec = ctx._script(ctx.work + "/latin1.sh", ASKS_IN_LATIN1)
    run = PtyRun(ctx, {"LANG": LATIN1_LOCALE, "COMSPEC": comspec})
    shown = run.to_main_menu()
    run.send(b"1")
    asked = run.wait_output(b"Caf\xe9? ", after=shown)
    run.send(b"\xe9t\xe9\r")  # as a Latin-1 terminal types it
    run.wait_output(b"[\xe9t\xe9]", after=asked)
    run.wait_output(b"e9 74 e9", after=asked)
    run.wait_exit()
