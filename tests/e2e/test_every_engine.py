"""Every engine Debian 12 ships, each started through Portalix, the shipped
COMMAND.COM and the game starter DOOM2 beside it, under SDL's dummy
drivers: two PWADs with names as players find them (mymod.wad and
My_Long-Mod.wad), typed in small letters, reach the engine by Run and by a
parameter file that holds every option of the options menu. Each engine is
stopped after a few seconds of play by the stand-in the starter runs in
its place, which tells whether it was still playing."""
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import time

from harness import TestFailure, TestSkip, check, create_parameter_file, is_main_menu, open_options_menu, \
    options_entry, to_main_menu

FREEDOOM2 = "/usr/share/games/doom/freedoom2.wad"
ENGINE_ENV = {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}
ENGINES = ("chocolate-doom", "crispy-doom", "woof", "dsda-doom")
PLAY_SECONDS = 4

# The engine under its own name (the starter chooses what it gets by the
# name), noting its arguments and stopping it after some play.
STOPPER = """#!/bin/sh
: > {args}.tmp
for arg in "$@"; do printf '%s\\n' "$arg" >> {args}.tmp; done
mv {args}.tmp {args}
{engine} "$@" &
pid=$!
ticks=0
while [ $ticks -lt {ticks} ]; do
    sleep 0.25
    ticks=$((ticks + 1))
    if ! kill -0 $pid 2>/dev/null; then
        wait $pid
        echo "ended $?" > {verdict}
        exit 0
    fi
done
kill -KILL $pid
wait $pid 2>/dev/null
echo playing > {verdict}
exit 0
"""

# What an engine says when it takes an argument or a file amiss. Its own
# configuration file, missing in the test's fresh home, is not the
# player's affair.
COMPLAINT = re.compile(r"error|couldn't|could not|unable|no such|not found|cannot|unknown|bad |warning", re.I)


def pwad(lump_name):
    """A PWAD of one lump: the header, the lump's bytes, the directory."""
    data = b"portalix"
    return (b"PWAD" + struct.pack("<ii", 1, 12 + len(data)) + data +
            struct.pack("<ii", 12, len(data)) + lump_name.ljust(8, b"\0"))


def engine_ready(ctx, engine):
    """Skips without the engine or the data; puts the stopper in a folder of its own."""
    real = shutil.which(engine) or ("/usr/games/" + engine if os.access("/usr/games/" + engine, os.X_OK) else None)
    if real is None or not os.path.isfile(FREEDOOM2):
        raise TestSkip("%s or %s is not installed (setup/packages.sh %s freedoom)" % (
            engine, FREEDOOM2, "woof-doom" if engine == "woof" else engine))
    folder = os.path.join(ctx.work, "engine")
    os.makedirs(folder)
    stopper = os.path.join(folder, engine)
    with open(stopper, "w") as f:
        f.write(STOPPER.format(args=shlex.quote(os.path.join(ctx.work, "engine-args")), engine=shlex.quote(real),
                               ticks=PLAY_SECONDS * 4, verdict=shlex.quote(os.path.join(ctx.work, "verdict"))))
    os.chmod(stopper, 0o755)
    for name in ("mymod.wad", "My_Long-Mod.wad"):
        with open(os.path.join(ctx.tmp, name), "wb") as f:
            f.write(pwad(b"PXLUMP"))
    return stopper


def add_pwads(s):
    for typed in ("mymod", "my_long-mod"):
        s.wait_for(is_main_menu, "the main menu")
        s.keys("4")
        s.wait_text("or /D for a directory search.")
        s.line(typed)
        s.wait_text("Got it. Added" + " " * 15 + typed.upper() + ".WAD.")
        s.keys("x")


def add_options(s, entries):
    """Options menu entries, each followed by Y but the last (N)."""
    open_options_menu(s)
    for i, entry in enumerate(entries):
        options_entry(s, entry)
        if entry == "13":
            s.wait_text("Please choose a difficulty level.")
            s.keys("4")
        s.wait_text("Would you like to add more parameters? (Y/N)")
        s.keys("N" if i == len(entries) - 1 else "Y")
    s.wait_for(is_main_menu, "the main menu after the options")


def played(ctx, s, engine):
    """The engine's arguments and every line the run left, once the program has ended."""
    final = s.wait_exit(timeout=PLAY_SECONDS + 40)
    lines = s.scrollback() + [final.row_text(r) for r in range(1, 26)]
    verdict = open(os.path.join(ctx.work, "verdict")).read().strip() if os.path.exists(
        os.path.join(ctx.work, "verdict")) else "never started"
    check(verdict == "playing", "%s still playing after %d s: %s" % (engine, PLAY_SECONDS, verdict), final)
    check(final.exit_status == 0, "exit status %s" % final.exit_status, final)
    with open(os.path.join(ctx.work, "engine-args")) as f:
        arguments = f.read().splitlines()
    return arguments, lines, final


def check_the_engine_took_both(ctx, engine, arguments, lines, final, notes=()):
    home = ctx.home[:40]
    group = arguments[arguments.index("-FILE") + 1:][:2] if "-FILE" in arguments else []
    check(group == ["mymod.wad", "My_Long-Mod.wad"], "the -FILE group %s got: %r" % (engine, arguments), final)
    for name in ("mymod.wad", "My_Long-Mod.wad"):
        check(any(re.match(r"^ *(W_AddFile: )?(adding|merging) %s( !)?$" % re.escape(name), row) for row in lines),
              "%s's own line adding %s: %r" % (engine, name, [r for r in lines if r]), final)
    complaints = [row for row in lines if COMPLAINT.search(row) and ".cfg" not in row and home not in row]
    check(not complaints, "%s complained: %r" % (engine, complaints), final)
    said = [row for row in lines if row.startswith("DOOM2:")]
    expected = {"dsda-doom": ["DOOM2: dsda-doom crashes on -devparm: left out"],
                "woof": ["DOOM2: woof does not know -nojoy: left out"]}.get(engine, [])
    check(said == expected + ["DOOM2: " + note for note in notes], "the starter's own lines: %r" % said, final)
    check(("-devparm" in arguments) == (engine != "dsda-doom"), "-devparm for %s: %r" % (engine, arguments), final)


def run_with_pwads(ctx, engine):
    """Run: both PWADs and a few options, the engine named on Portalix's command line."""
    stopper = engine_ready(ctx, engine)
    s = ctx.session().start(env=ENGINE_ENV, program=os.path.join(ctx.work, "portalix-engine.sh"))
    to_main_menu(s)
    add_pwads(s)
    add_options(s, ["2", "3", "7", "13"])
    s.keys("1")
    arguments, lines, final = played(ctx, s, engine)
    check_the_engine_took_both(ctx, engine, arguments, lines, final)
    return stopper


def load_every_option(ctx, engine):
    """Option 12 writes both PWADs and every option into myrun.txt; option 11 loads it."""
    engine_ready(ctx, engine)
    s = ctx.session().start(env=dict(ENGINE_ENV, PORTALIX_ENGINE=os.path.join(ctx.work, "engine", engine)))
    to_main_menu(s)
    load_written_file(s, ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "13"])
    arguments, lines, final = played(ctx, s, engine)
    repeat = ["dsda-doom takes each option once: the repeated -fast left out"] if engine == "dsda-doom" else []
    check_the_engine_took_both(ctx, engine, arguments, lines, final, repeat)
    every = ["-fast", "-nojoy", "-nomonsters", "-nomouse", "-nomusic", "-nosfx", "-nosound", "-respawn", "-fast",
             "-turbo", "255", "-SKILL", "4", "-WARP", "01"]
    if engine == "woof":
        every.remove("-nojoy")
    if repeat:
        del every[every.index("-respawn") + 1]  # options 1 and 9 both add -fast
    check(arguments[-len(every):] == every, "every option for %s: %r" % (engine, arguments), final)


def start_script(ctx, engine, stopper):
    """Portalix started as portalix --engine STOPPER --iwad freedoom2.wad (a bare name)."""
    script = os.path.join(ctx.work, "portalix-engine.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\nexec %s --engine %s --iwad freedoom2.wad\n" % (shlex.quote(ctx.portalix),
                                                                          shlex.quote(stopper)))
    os.chmod(script, 0o755)


def make_run_test(engine):
    def test(ctx):
        stopper = os.path.join(ctx.work, "engine", engine)
        start_script(ctx, engine, stopper)
        run_with_pwads(ctx, engine)
    test.__doc__ = "%s by Run: both PWADs found and named by the engine, which plays on." % engine
    return test


def make_load_test(engine):
    def test(ctx):
        load_every_option(ctx, engine)
    test.__doc__ = "%s from a parameter file with every option: both PWADs found, nothing refused." % engine
    return test


for _engine in ENGINES:
    _key = _engine.replace("-", "_")
    globals()["test_%s_by_run" % _key] = make_run_test(_engine)
    globals()["test_%s_from_a_parameter_file" % _key] = make_load_test(_engine)


# An engine that fails as dsda-doom did on -devparm, or stops on an argument.
FAILING = """#!/bin/sh
echo "stand-in {name} started"
{end}
"""


def test_a_failed_engine_is_said_in_one_line_under_its_own(ctx):
    """A crash (signal 11) and a non-zero status: one DOOM2 line each under
    the engine's own, then the closing screen, and Portalix ends with 0."""
    for name, end, said in (("dsda-doom", "kill -SEGV $$", "DOOM2: dsda-doom ended by signal 11"),
                            ("woof", "exit 3", "DOOM2: woof ended with status 3")):
        sub = ctx.sub(name)
        engine = os.path.join(sub.work, name)
        with open(engine, "w") as f:
            f.write(FAILING.format(name=name, end=end))
        os.chmod(engine, 0o755)
        with open(os.path.join(sub.tmp, "DOOM2.WAD"), "wb") as f:
            f.write(b"IWAD" + bytes(8))
        s = sub.session().start(env=dict(ENGINE_ENV, PORTALIX_ENGINE=engine))
        to_main_menu(s)
        s.keys("1")
        final = s.wait_exit(timeout=10)
        rows = [final.row_text(r) for r in range(1, 26)]
        started = rows.index("stand-in %s started" % name) if "stand-in %s started" % name in rows else None
        check(started is not None and rows[started + 1:started + 2] == [said] and
              rows[started + 2].startswith("Thank you for using Portalix"),
              "the engine's line, %r and the closing screen: %r" % (said, rows), final)
        check(final.exit_status == 0, "exit status %s" % final.exit_status, final)


# Debian's own names for an engine, links through /etc/alternatives, and
# Doomsday: these the starter runs as they are, so each is watched among
# the program's own processes, its arguments and environment read from
# the system, and stopped by a signal after some play (Doomsday ignores
# SIGTERM and SIGINT, and dsda-doom takes SIGTERM for a crash).
LINKED = ("doom", "boom")
DOOMSDAY = "/usr/games/doomsday"


def descendants(pid):
    """The pids of every process below pid."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    parents[int(entry)] = int(f.read().rpartition(")")[2].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    found, todo = [], [pid]
    while todo:
        here = todo.pop()
        children = [child for child, parent in parents.items() if parent == here]
        found += children
        todo += children
    return found


def proc_strings(pid, what):
    try:
        with open("/proc/%d/%s" % (pid, what), "rb") as f:
            return f.read().decode(errors="replace").split("\0")[:-1]
    except OSError:
        return None


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False


class Watched:
    """The engine as the system started it: its arguments and environment."""

    def __init__(self, pid, arguments, environment):
        self.pid = pid
        self.arguments = arguments
        self.environment = dict(v.split("=", 1) for v in environment if "=" in v)


def watch_engine(ctx, s, program, timeout=30):
    root = s.program_pid()
    deadline = time.monotonic() + timeout * ctx.time_scale
    while time.monotonic() < deadline:
        for pid in descendants(root):
            arguments = proc_strings(pid, "cmdline")
            if arguments and arguments[0] == program:
                return Watched(pid, arguments[1:], proc_strings(pid, "environ") or [])
        time.sleep(0.1)
    raise TestFailure("%s never started below the program (pid %d)" % (program, root))


def play_then_stop(ctx, s, engine, seconds, final_wait=40):
    """Still running after the given seconds of play, then killed."""
    deadline = time.monotonic() + seconds * ctx.time_scale
    while time.monotonic() < deadline:
        check(alive(engine.pid), "the engine still playing after %.0f of %d s" % (
            seconds - (deadline - time.monotonic()), seconds), s.screen())
        time.sleep(0.25)
    os.kill(engine.pid, signal.SIGKILL)
    return s.wait_exit(timeout=final_wait)


def run_rows(s, final):
    return s.scrollback() + [final.row_text(r) for r in range(1, 26)]


def starter_lines(rows):
    return [row for row in rows if row.startswith("DOOM2:")]


def make_pwads(ctx):
    for name in ("mymod.wad", "My_Long-Mod.wad"):
        with open(os.path.join(ctx.tmp, name), "wb") as f:
            f.write(pwad(b"PXLUMP"))


def choose_level(s, level):
    s.wait_for(is_main_menu, "the main menu")
    s.keys("2")
    s.wait_text("Please enter a number:")
    s.line(str(level))
    s.wait_for(is_main_menu, "the main menu after level %d" % level)


def load_written_file(s, options):
    """The options, both PWADs and the options written into myrun.txt, then loaded."""
    add_pwads(s)
    add_options(s, options)
    open_options_menu(s)
    create_parameter_file(s, "myrun.txt")
    s.wait_text("The file myrun.txt had been created with these parameters:")
    s.keys("x")
    open_options_menu(s)
    options_entry(s, "11")
    s.wait_text("to load....")
    s.line("myrun.txt")


EVERY_OPTION = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "13"]
RUN_OPTIONS = ["2", "3", "7", "13"]


def linked_ready(ctx, name):
    path = "/usr/games/" + name
    if not os.path.islink(path) or not os.path.isfile(FREEDOOM2):
        raise TestSkip("%s is not a link here, or %s is missing (setup/packages.sh dsda-doom freedoom)" % (
            path, FREEDOOM2))
    make_pwads(ctx)
    return path


def check_linked_run(ctx, s, name, engine, final, every):
    real = os.path.basename(os.path.realpath("/usr/games/" + name))
    rows = run_rows(s, final)
    arguments = engine.arguments
    check(arguments[arguments.index("-FILE") + 1:][:2] == ["mymod.wad", "My_Long-Mod.wad"] if "-FILE" in arguments
          else False, "the -FILE group %s got: %r" % (name, arguments), final)
    check("-devparm" not in arguments, "no -devparm for %s, which is %s: %r" % (name, real, arguments), final)
    for pwad_name in ("mymod.wad", "My_Long-Mod.wad"):
        check(any(re.match(r"^ *(W_AddFile: )?(adding|merging) %s( !)?$" % re.escape(pwad_name), row)
                  for row in rows), "%s's own line adding %s: %r" % (name, pwad_name, [r for r in rows if r]), final)
    home = ctx.home[:40]
    complaints = [row for row in rows if COMPLAINT.search(row) and ".cfg" not in row and home not in row
                  and not row.startswith("DOOM2:")]
    check(not complaints, "%s complained: %r" % (name, complaints), final)
    label = "%s (%s)" % (name, real)
    expected = ["DOOM2: %s crashes on -devparm: left out" % label]
    if every:
        expected.append("DOOM2: %s takes each option once: the repeated -fast left out" % label)
    expected.append("DOOM2: %s ended by signal 9" % label)
    check(starter_lines(rows) == expected, "the starter's own lines: %r" % starter_lines(rows), final)
    check("/usr/games" in engine.environment.get("PATH", "").split(":"),
          "/usr/games on the engine's PATH: %r" % engine.environment.get("PATH"), final)
    check(final.exit_status == 0, "exit status %s" % final.exit_status, final)


def make_linked_run_test(name):
    def test(ctx):
        path = linked_ready(ctx, name)
        script = os.path.join(ctx.work, "portalix-engine.sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\nexec %s --engine %s --iwad freedoom2.wad\n" % (shlex.quote(ctx.portalix), name))
        os.chmod(script, 0o755)
        s = ctx.session().start(env=ENGINE_ENV, program=script)
        to_main_menu(s)
        add_pwads(s)
        add_options(s, RUN_OPTIONS)
        s.keys("1")
        engine = watch_engine(ctx, s, path)
        final = play_then_stop(ctx, s, engine, PLAY_SECONDS)
        check_linked_run(ctx, s, name, engine, final, every=False)
    test.__doc__ = "%s, found in /usr/games, by Run: known as the engine it links to, both PWADs loaded." % name
    return test


def make_linked_load_test(name):
    def test(ctx):
        path = linked_ready(ctx, name)
        s = ctx.session().start(env=dict(ENGINE_ENV, PORTALIX_ENGINE=path))
        to_main_menu(s)
        load_written_file(s, EVERY_OPTION)
        engine = watch_engine(ctx, s, path)
        final = play_then_stop(ctx, s, engine, PLAY_SECONDS)
        check_linked_run(ctx, s, name, engine, final, every=True)
        every = ["-fast", "-nojoy", "-nomonsters", "-nomouse", "-nomusic", "-nosfx", "-nosound", "-respawn",
                 "-turbo", "255", "-SKILL", "4", "-WARP", "01"]
        check(engine.arguments[-len(every):] == every, "every option for %s: %r" % (name, engine.arguments),
              final)
    test.__doc__ = "%s from a parameter file with every option, known as the engine it links to." % name
    return test


for _name in LINKED:
    globals()["test_debians_%s_by_run" % _name] = make_linked_run_test(_name)
    globals()["test_debians_%s_from_a_parameter_file" % _name] = make_linked_load_test(_name)


class Display:
    """An Xvfb of the test's own, for Doomsday's OpenGL window (Mesa's
    software renderer draws it). A screen of 640x480: on 1024x768 one
    start in nine or so spent 20 s to minutes drawing a single frame in
    one of llvmpipe's threads; on 640x480 none in twenty-one did."""

    def __init__(self, ctx):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.close()
            raise TestFailure("Xvfb gave no display number")
        self.name = ":" + number

    def close(self):
        self.process.kill()
        self.process.wait()


def doomsday_ready(ctx):
    if not os.access(DOOMSDAY, os.X_OK) or not os.path.isfile(FREEDOOM2) or not shutil.which("Xvfb"):
        raise TestSkip("%s, %s or Xvfb is not installed (setup/packages.sh doomsday freedoom xvfb)" % (
            DOOMSDAY, FREEDOOM2))
    make_pwads(ctx)


def doomsday_log(ctx):
    """Doomsday's log, an entry a line: it wraps long ones onto lines of their own, indented."""
    try:
        with open(os.path.join(ctx.home, ".doomsday", "runtime", "doomsday.out"), errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return []
    entries = []
    for line in lines:
        if entries and line[:1] == " ":
            entries[-1] += line.strip()
        else:
            entries.append(line)
    return entries


def play_doomsday(ctx, s):
    """Doomsday watched until its log shows MAP15 begun, then some play, then stopped."""
    engine = watch_engine(ctx, s, DOOMSDAY)
    s.wait_for(lambda screen: any("(Uri: Maps:MAP15" in line for line in doomsday_log(ctx)) or not alive(engine.pid),
               "Doomsday's log to show MAP15 begun", timeout=120)
    final = play_then_stop(ctx, s, engine, PLAY_SECONDS)
    return engine, final


# What Doomsday's log says when it takes an argument or a file amiss, as
# against what it says of the machine (no sound card, no network).
DOOMSDAY_COMPLAINT = re.compile(r"\((WRN|ERR)\).*(mymod|my_long-mod|-file|-warp|-skill|-game|-iwad|argument|option)",
                                re.I)


def check_doomsday_run(ctx, s, engine, final, every):
    rows = run_rows(s, final)
    log = doomsday_log(ctx)
    arguments = engine.arguments
    check(arguments[:4] == ["-iwad", os.path.dirname(FREEDOOM2), "-game", "doom2-freedoom"],
          "the IWAD's folder and the game first: %r" % arguments, final)
    check(arguments[arguments.index("-FILE") + 1:][:2] == ["mymod.wad", "My_Long-Mod.wad"] if "-FILE" in arguments
          else False, "the -FILE group Doomsday got: %r" % arguments, final)
    check(arguments[-4:] == ["-SKILL", "4", "-WARP", "15"], "skill and level last: %r" % arguments, final)
    check(not any(a.lower() in ("-devparm", "-nosfx", "-nosound") or a.startswith("@") for a in arguments),
          "nothing Doomsday fails on or cannot read: %r" % arguments, final)
    loaded = [line for line in log if "Loading PWAD file" in line]
    check(len(loaded) == 2 and '/mymod.wad"' in loaded[0] and '/My_Long-Mod.wad"' in loaded[1],
          "both PWADs loaded in order: %r" % loaded, final)
    check(any("Auto-starting episode '1', map \"Maps:MAP15\", skill 3" in line for line in log),
          "MAP15 at skill 4 (Doomsday counts from 0)", final)
    if every:
        for applied in ("Turbo speed: 255%", "Music disabled"):
            check(any(applied in line for line in log), "Doomsday's log: %s" % applied, final)
    complaints = [line for line in log if DOOMSDAY_COMPLAINT.search(line)]
    check(not complaints, "Doomsday complained: %r" % complaints, final)
    left_out = "-nosfx, -nosound" if every else "-nosound"
    expected = ["DOOM2: doomsday does nothing with -devparm: left out",
                "DOOM2: doomsday crashes on %s: left out" % left_out, "DOOM2: doomsday ended by signal 9"]
    check(starter_lines(rows) == expected, "the starter's own lines: %r" % starter_lines(rows), final)
    check(final.exit_status == 0, "exit status %s" % final.exit_status, final)


def test_doomsday_by_run(ctx):
    """Doomsday under Xvfb by Run: the IWAD's folder, its game, both PWADs, MAP15, and it plays on."""
    doomsday_ready(ctx)
    display = Display(ctx)
    try:
        script = os.path.join(ctx.work, "portalix-engine.sh")
        with open(script, "w") as f:
            f.write("#!/bin/sh\nexec %s --engine doomsday\n" % shlex.quote(ctx.portalix))
        os.chmod(script, 0o755)
        s = ctx.session().start(env=dict(ENGINE_ENV, DISPLAY=display.name), program=script)
        to_main_menu(s)
        choose_level(s, 15)
        add_pwads(s)
        add_options(s, RUN_OPTIONS)
        s.keys("1")
        engine, final = play_doomsday(ctx, s)
        check_doomsday_run(ctx, s, engine, final, every=False)
    finally:
        display.close()


def test_doomsday_from_a_parameter_file(ctx):
    """Doomsday under Xvfb from a parameter file with every option: what it honours reaches it."""
    doomsday_ready(ctx)
    display = Display(ctx)
    try:
        s = ctx.session().start(env=dict(ENGINE_ENV, DISPLAY=display.name, PORTALIX_ENGINE="doomsday"))
        to_main_menu(s)
        choose_level(s, 15)
        load_written_file(s, EVERY_OPTION)
        engine, final = play_doomsday(ctx, s)
        check_doomsday_run(ctx, s, engine, final, every=True)
        every = ["-fast", "-nojoy", "-nomonsters", "-nomouse", "-nomusic", "-respawn", "-fast", "-turbo", "255"]
        check(engine.arguments[-len(every) - 4:-4] == every, "every option Doomsday honours: %r" % engine.arguments,
              final)
    finally:
        display.close()
