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
import struct

from harness import TestSkip, check, create_parameter_file, is_main_menu, open_options_menu, options_entry, \
    to_main_menu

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
    add_pwads(s)
    add_options(s, ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "13"])
    open_options_menu(s)
    create_parameter_file(s, "myrun.txt")
    s.wait_text("The file myrun.txt had been created with these parameters:")
    s.keys("x")
    open_options_menu(s)
    options_entry(s, "11")
    s.wait_text("to load....")
    s.line("myrun.txt")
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
