"""The shipped interpreter on its own: the status it ends with on a bad
command (how a run goes on after one is the shared scenarios')."""
import os
import subprocess

from harness import check


def test_the_interpreter_exits_as_a_shell_does_on_a_bad_command(ctx):
    """127 for nothing of that name, 126 for a file that is not a program;
    the message is the same. Portalix itself ends with 0 after either."""
    with open(os.path.join(ctx.tmp, "NOTAPROG"), "w") as f:
        f.write("\x7fELF but not one\n")
    os.chmod(os.path.join(ctx.tmp, "NOTAPROG"), 0o755)
    for line, status in (("NOGAME -devparm", 127), ("notaprog", 126), ("", 0)):
        proc = subprocess.run([ctx.lone_interpreter(), "/C", line], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=10, cwd=ctx.tmp, env={"PATH": "/usr/bin:/bin"})
        message = b"Bad command or file name\r\n" if status else b""
        check(proc.returncode == status and proc.stdout == message,
              "/C %r: status %d, stdout %r" % (line, proc.returncode, proc.stdout))
