"""Runs in an unfriendly setting: the standard files closed, a terminal that
cannot place the cursor (a stop from outside is in test_hostile_output)."""
import os

from harness import FAILURE_EXIT, check, create_parameter_file, open_options_menu, to_main_menu


def wrapper(ctx, name, body):
    path = os.path.join(ctx.work, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n%s\n" % body)
    os.chmod(path, 0o755)
    return path


def test_closed_standard_files_are_opened_on_dev_null(ctx):
    program = wrapper(ctx, "closed.sh", 'exec "%s" <&- >&- 2>&-' % ctx.portalix)
    s = ctx.session().start(program=program)
    to_main_menu(s)
    pid = s.program_pid()
    targets = [os.readlink("/proc/%d/fd/%d" % (pid, fd)) for fd in range(3)]
    check(targets == ["/dev/null"] * 3, "descriptors 0-2 on /dev/null, not on files of its own: %r" % targets)
    # The failure report goes to /dev/null, and without a console the run ends at once.
    open_options_menu(s)
    create_parameter_file(s, "")
    final = s.wait_exit()
    check(final.exit_status == FAILURE_EXIT, "exit status after a failure: %s" % final.exit_status, final)
    check(final.find("Bad file name or number") is None, "the report went to standard output", final)


def test_a_terminal_that_cannot_place_the_cursor_is_refused(ctx):
    s = ctx.session().start(env={"TERM": "dumb"}, shell_after=True)
    screen = s.wait_text("rc=")
    message = "Portalix needs a terminal that can place its cursor, which TERM=dumb cannot"
    check([screen.row_text(r) for r in (1, 2, 3)] == ["", message, "rc=1"],
          "one line naming the terminal, exit status 1, nothing drawn", screen)
