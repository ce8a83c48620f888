#!/usr/bin/env python3
"""Portalix's benchmarks, each measured side by side with a reference in
the same run and printed as a ratio. They report; they never fail on a
number (only on a run that could not be measured at all).

usage: run_benchmarks.py --build DIR [--runs N] [--flood-mib M] [--only NAME ...]

DIR holds portalix, COMMAND.COM and the helper programs bench/run_all.sh
builds (ncurses_replay, echo_keys, rss_run). Every program runs on a
pseudo-terminal of 80x25 with TERM=xterm-256color, driven by terminal.py.
"""
import argparse
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import terminal  # noqa: E402

# Keys as xterm sends them.
HOME = b"\x1b[H"
CTRL_END = b"\x1b[1;5F"
INSERT = b"\x1b[2~"
ENTER = b"\r"

MAIN_MENU = "Please choose a number. (1 - 6)"
CLOSING = "Thank you for using Portalix"


class BenchError(Exception):
    pass


def median_ms(values):
    return statistics.median(values) * 1000.0


def quantile_ms(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))] * 1000.0


def ratio(a, b):
    return a / b if b else float("nan")


class Bench:
    def __init__(self, build, runs, flood_mib):
        self.build = build
        self.runs = runs
        self.flood_mib = flood_mib
        self.tmp = tempfile.mkdtemp(prefix="portalix-bench-")
        self.portalix = os.path.join(build, "portalix")
        self.work = os.path.join(self.tmp, "work")
        self.bin = os.path.join(self.tmp, "bin")
        os.makedirs(self.work)
        os.makedirs(self.bin)
        # The game: exits at once, as a stand-in for the real one.
        self._script("DOOM2", "#!/bin/sh\nexit 0\n")
        self.summary = []

    def close(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def _script(self, name, text):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)
        return path

    def env(self, **extra):
        variables = {
            "TERM": "xterm-256color",
            "LANG": "C.UTF-8",
            "HOME": self.tmp,
            "PATH": self.bin + ":/usr/bin:/bin",
        }
        variables.update(extra)
        return variables

    def spawn(self, argv, **extra):
        return terminal.Program(argv, self.env(**extra), cwd=self.work)

    def tool(self, name):
        return os.path.join(self.build, name)

    def report(self, name, goal, figure, met):
        self.summary.append((name, goal, figure, "met" if met else "NOT met"))

    # --------------------------------------------------- getting around

    def to_main_menu(self, program):
        """From the start to the main menu: the welcome screen, two keys."""
        if not program.read_until(lambda p: p.screen.contains("Press a key"), 10):
            raise BenchError("no welcome screen")
        program.read_until_quiet(0.1)
        program.send(b"x")
        time.sleep(0.05)
        program.send(b"x")
        if not program.read_until(lambda p: p.screen.contains(MAIN_MENU), 10):
            raise BenchError("no main menu after two keys")
        program.read_until_quiet(0.1)

    # ------------------------------------------- 1. start to first screen

    def startup(self):
        print("\n== 1. Start to first screen (exec to the last byte of the full first screen, 80x25 pty)")
        calibration = self.spawn([self.portalix])
        if not calibration.read_until(lambda p: p.screen.contains("Press a key"), 10):
            raise BenchError("portalix showed no welcome screen")
        calibration.read_until_quiet(0.5)
        calibration.kill()
        welcome = bytes(calibration.output)
        rows = [calibration.screen.text(r).rstrip() for r in range(terminal.ROWS)]
        # The floor writes the very bytes of the welcome frame, the key
        # reporting query that precedes it left out.
        query = b"\x1b[?u\x1b[c"
        frame = welcome[len(query):] if welcome.startswith(query) else welcome
        include = os.path.join(self.build, "welcome_frame.inc")
        with open(include, "w") as f:
            f.write(",".join(str(b) for b in frame) + "\n")
        floor = self.tool("one_frame")
        compile_floor = ["g++", "-O2", "-DFRAME_FILE=\"%s\"" % include, os.path.join(HERE, "one_frame.cpp")]
        subprocess.run(compile_floor + ["-o", floor], check=True)
        # The same, made to load the shared libraries Portalix loads (read
        # from its own dynamic section, so that a library linked in
        # statically is not counted): what is left between the two is
        # Portalix's own start-up work.
        libraries = shared_libraries(self.portalix)
        with_libraries = self.tool("one_frame_libraries")
        # (--as-needed again after them: g++'s own libstdc++, libm and
        # libgcc_s, which the floor does not use, must not be loaded.)
        subprocess.run(compile_floor + ["-o", with_libraries, "-Wl,--no-as-needed"]
                       + ["-l:" + name for name in libraries] + ["-Wl,--as-needed"], check=True)
        self.libraries = libraries
        text = "\n".join(rows).strip("\n")
        while "\n\n\n" in text:
            text = text.replace("\n\n\n", "\n\n")
        dialog = shutil.which("dialog")
        contenders = [("portalix", [self.portalix]), ("one-write floor", [floor]),
                      ("floor + its libraries", [with_libraries])]
        if dialog:
            contenders.append(("dialog --msgbox", [dialog, "--msgbox", text, "25", "80"]))
        else:
            print("   dialog is not installed: left out")

        expected = {}
        for name, argv in contenders:
            p = self.spawn(argv)
            p.read_until_quiet(0.5, 10)
            p.kill()
            if not p.output:
                raise BenchError("%s wrote nothing" % name)
            expected[name] = len(p.output)
        times = {name: [] for name, _ in contenders}
        query_at = []  # portalix: exec to its terminal query
        for run in range(self.runs):
            order = contenders[run % len(contenders):] + contenders[:run % len(contenders)]
            for name, argv in order:
                p = self.spawn(argv)
                complete = p.read_until(lambda q: len(q.output) >= expected[name], 10)
                p.kill()
                if not complete:
                    raise BenchError("%s: first screen incomplete (%d of %d bytes)" % (
                        name, len(p.output), expected[name]))
                times[name].append(p.last_read - p.started)
                if name == "portalix" and p.output.startswith(query) and p.reads[0][1] == len(query):
                    query_at.append(p.reads[0][0] - p.started)
        print("   %-22s %10s %10s %10s %8s" % ("program", "median ms", "p10 ms", "p90 ms", "bytes"))
        for name, _ in contenders:
            t = times[name]
            print("   %-22s %10.2f %10.2f %10.2f %8d" % (
                name, median_ms(t), quantile_ms(t, 0.1), quantile_ms(t, 0.9), expected[name]))
        p_ms = median_ms(times["portalix"])
        floor_ms = median_ms(times["one-write floor"])
        lib_ms = median_ms(times["floor + its libraries"])
        print("   portalix / one-write floor: %.2fx (goal: at most 1.5x)" % ratio(p_ms, floor_ms))
        print("   of portalix's %.2f ms: %.2f ms loading its shared libraries (%s, beside the libc the floor loads too),"
              % (p_ms, lib_ms - floor_ms, ", ".join(self.libraries)))
        codes = subprocess.run([self.tool("codes_cost"), "xterm-256color"], capture_output=True, text=True)
        if codes.returncode == 0:
            first_us, best_us = (float(x) for x in codes.stdout.split())
            print("   %.2f ms working out its escape sequences from terminfo (codes_cost: first call; %.2f ms"
                  " once warm)," % (first_us / 1000, best_us / 1000))
        if query_at:
            q_ms = median_ms(query_at)
            print("   its terminal query comes %.2f ms after the exec, the last byte of the frame %.2f ms after that"
                  % (q_ms, p_ms - q_ms))
            print("   (that is: the driver's answer, the frame built and written, and the benchmark reading it)")
        self.report("start to first screen vs one write", "<= 1.5x",
                    "%.2fx (%.2f ms vs %.2f ms)" % (ratio(p_ms, floor_ms), p_ms, floor_ms),
                    ratio(p_ms, floor_ms) <= 1.5)
        if dialog:
            d_ms = median_ms(times["dialog --msgbox"])
            print("   dialog / portalix: %.2fx (goal: above 1x)" % ratio(d_ms, p_ms))
            self.report("start to first screen vs dialog", "dialog slower",
                        "dialog takes %.2fx (%.2f ms)" % (ratio(d_ms, p_ms), d_ms), d_ms > p_ms)
        print("   (runs: %d each, interleaved; times include the spawn from Python and, for portalix,"
              " the driver's answer to its terminal query)" % self.runs)
        self.welcome_text = text

    # ------------------------------------------- 2. bytes for a typical run

    TYPICAL_STEPS = [
        ("keys x x: main menu", [b"x", b"x"], MAIN_MENU),
        ("2: level menu", [b"2"], None),
        ("1", [b"1"], None),
        ("5", [b"5"], None),
        ("Enter: main menu", [ENTER], MAIN_MENU),
        ("5: options menu", [b"5"], None),
        ("3", [b"3"], None),
        ("Enter: more-parameters prompt", [ENTER], None),
        ("N: main menu", [b"N"], MAIN_MENU),
        ("1: launch, closing screen, end", [b"1"], None),
    ]

    def typical_run(self, program, on_step=None):
        """Walks a typical run; yields (step name, bytes, grid) per step."""
        steps = []
        if not program.read_until(lambda p: p.screen.contains("Press a key"), 10):
            raise BenchError("no welcome screen")
        program.read_until_quiet(0.2)
        steps.append(("start: welcome screen", len(program.output), snapshot(program.screen)))
        for name, keys, wanted in self.TYPICAL_STEPS:
            before = len(program.output)
            for i, key in enumerate(keys):
                if i:
                    time.sleep(0.05)
                program.send(key)
            if name.startswith("1: launch"):
                program.read_to_end(30)
                if not program.screen.contains(CLOSING):
                    raise BenchError("no closing screen after the launch")
            else:
                if wanted and not program.read_until(lambda p: p.screen.contains(wanted), 10):
                    raise BenchError("step %r: %r not shown" % (name, wanted))
                program.read_until_quiet(0.2)
            steps.append((name, len(program.output) - before, snapshot(program.screen)))
            if on_step:
                on_step(program)
        return steps

    def replay(self, grids):
        """The same screens drawn by ncurses: bytes per screen, and whether
        each came out as asked."""
        path = os.path.join(self.tmp, "grids.txt")
        with open(path, "w") as f:
            for grid in grids:
                write_grid(f, grid)
        p = self.spawn([self.tool("ncurses_replay"), path])
        counts, faithful = [], []
        for i, grid in enumerate(grids):
            before = len(p.output)
            if i:
                p.send(b"x")
            p.read_until_quiet(0.2)
            counts.append(len(p.output) - before)
            faithful.append(same_cells(snapshot(p.screen), grid))
        before = len(p.output)
        p.send(b"x")
        p.read_to_end(10)
        counts[-1] += len(p.output) - before  # endwin belongs to the last screen
        p.wait()
        p.close()
        return counts, faithful

    def bytes_typical(self):
        print("\n== 2. Bytes to the terminal for a typical run, against ncurses drawing the same screens")
        p = self.spawn([self.portalix])
        steps = self.typical_run(p)
        p.wait()
        p.close()
        portalix_stream = bytes(p.output)
        grids = [grid for _, _, grid in steps]
        counts, faithful = self.replay(grids)
        print("   %-34s %10s %10s" % ("step", "portalix", "ncurses"))
        for (name, count, _), ref, ok in zip(steps, counts, faithful):
            print("   %-34s %10d %10d%s" % (name, count, ref, "" if ok else "  (ncurses screen differs!)"))
        total_p = sum(c for _, c, _ in steps)
        total_n = sum(counts)
        print("   %-34s %10d %10d" % ("total", total_p, total_n))
        print("   portalix / ncurses: %.2fx (goal: at most 1x)" % ratio(total_p, total_n))
        print("   where portalix's bytes go: " + ", ".join(
            "%s %d" % kv for kv in stream_breakdown(portalix_stream).items()))
        if not all(faithful):
            print("   WARNING: ncurses did not reproduce every screen; its count is not comparable")
        self.report("bytes for a typical run vs ncurses", "<= 1x",
                    "%.2fx (%d vs %d bytes)" % (ratio(total_p, total_n), total_p, total_n),
                    total_p <= total_n)

    # ------------------------------------------- 3. key to screen

    def key_latency(self):
        print("\n== 3. Key to screen in the line editor (level prompt), by line length")
        p = self.spawn([self.portalix])
        self.to_main_menu(p)
        p.send(b"2")
        p.read_until_quiet(0.2)
        # The floor takes a key right after each of Portalix's, so that both
        # see the same machine at the same moment.
        floor = self.spawn([self.tool("echo_keys")])
        floor.read_until_quiet(0.1)
        floor_samples = []

        def floor_key():
            floor_samples.append(self._measure(floor, b"a", False)[0])

        # A frame is found by its end (the cursor shown again), which only a
        # frame that changes a cell has: every key must change one, so the
        # characters are ones the level screen does not show, and each pass
        # types other ones than the pass before.
        passes = {}
        passes["append, line grows 1..255"] = self._type_line(
            p, 255, lambda k: b"#$%&*+=~^@"[k % 10:k % 10 + 1], then=floor_key)
        self._key(p, HOME)
        passes["overwrite, line full at 255"] = self._type_line(
            p, 255, lambda k: b"<>[]{}|;/_"[k % 10:k % 10 + 1], then=floor_key)
        self._key(p, HOME)
        self._key(p, CTRL_END)
        # Home leaves insert mode, so each character goes in after Home and Ins.
        self._key(p, HOME + INSERT)
        passes["insert at line start, 1..255"] = self._type_line(
            p, 255, lambda k: b"0123456789"[k % 10:k % 10 + 1],
            then=lambda: (floor_key(), self._key(p, HOME + INSERT)))
        p.kill()
        floor.kill()

        buckets = [(1, 32), (33, 64), (65, 128), (129, 192), (193, 255)]
        print("   %-32s %s" % ("median us by line length:", "  ".join("%7s" % ("%d-%d" % b) for b in buckets)))
        all_times = []
        for name, samples in passes.items():
            cells = []
            for low, high in buckets:
                chosen = [t for length, t, _ in samples if low <= length <= high]
                cells.append("%7.0f" % (statistics.median(chosen) * 1e6) if chosen else "%7s" % "-")
            print("   %-32s %s" % (name, "  ".join(cells)))
            all_times += [t for _, t, _ in samples]
        for name, samples in passes.items():
            sizes = [n for _, _, n in samples]
            print("   %-32s frame bytes: min %d, median %d, max %d" % (
                name, min(sizes), statistics.median(sizes), max(sizes)))
        m = median_ms(all_times)
        # Flatness: per pass, the longest lines' median against the shortest's.
        growth = max(ratio(statistics.median([t for length, t, _ in s if length > 192]),
                           statistics.median([t for length, t, _ in s if length <= 32])) for s in passes.values())
        f = median_ms(floor_samples)
        print("   all %d keys: median %.3f ms, p90 %.3f ms; bare raw-mode echo, interleaved: median %.3f ms,"
              " p90 %.3f ms" % (len(all_times), m, quantile_ms(all_times, 0.9), f, quantile_ms(floor_samples, 0.9)))
        print("   portalix / echo: %.2fx; 193-255 against 1-32, the largest of the passes: %.2fx"
              " (goal: under 1 ms, flat)" % (ratio(m, f), growth))
        self.report("key to screen, line editor", "< 1 ms, flat",
                    "median %.3f ms (%.2fx the bare echo), long/short %.2fx" % (m, ratio(m, f), growth),
                    quantile_ms(all_times, 0.9) < 1.0)

    def _key(self, p, key):
        """A key that is not measured: it may change no cell, so its frame
        (a cursor move) has no end mark; quiet ends it."""
        p.send(key)
        p.read_until_quiet(0.05)

    def _measure(self, p, key, check=True):
        """One key to the end of its frame: (seconds, bytes of the frame)."""
        start = len(p.output)
        t0 = time.perf_counter()
        p.send(key)
        if not p.read_until(lambda q: q.output.find(b"\x1b[?25h", start) >= 0, 5):
            raise BenchError("no frame for the key %r" % key)
        took = p.last_read - t0
        p.read_until_quiet(0.003)  # the rest of the frame, should it come in pieces
        if check and not p.screen.contains(key.decode()):
            raise BenchError("typed %r not on the screen" % key)
        return took, len(p.output) - start

    def _type_line(self, p, count, char_of, then):
        """Types count characters, calling then() after each; per key (line
        length after it, seconds, bytes of the frame)."""
        samples = []
        for k in range(count):
            took, size = self._measure(p, char_of(k))
            samples.append((k + 1, took, size))
            then()
        return samples

    # ------------------------------------------- 4. output relay

    def flood(self):
        size = self.flood_mib * 1024 * 1024
        print("\n== 4. Output relay through runCommand: a command printing %d MiB of text" % self.flood_mib)
        data = os.path.join(self.tmp, "flood.txt")
        with open(data, "wb") as f:
            line_no = 0
            written = 0
            # Each line is the text turned by one more place, so that from
            # one frame to the next nearly every cell changes.
            text = b"the quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTU "
            while written < size:
                turn = line_no % len(text)
                line = b"%08d " % line_no + (text[turn:] + text[:turn])[:70] + b"\n"  # 79 columns
                f.write(line)
                written += len(line)
                line_no += 1
        flooder = self._script("FLOOD.SH", '#!/bin/sh\nexec cat "$BENCH_FLOOD_FILE"\n')
        rounds = 3
        relay, drain, frames, out_bytes, cpu = [], [], [], [], []
        for _ in range(rounds):
            # The same command on a plain pseudo-terminal, read as fast as it comes.
            q = self.spawn([flooder, "/C", "DOOM2 -devparm -WARP 01"], BENCH_FLOOD_FILE=data)
            q.emulate = False
            q.read_to_end(120)
            drain.append(q.last_read - q.started)
            q.wait()
            q.close()

            p = self.spawn([self.portalix], COMSPEC=flooder, BENCH_FLOOD_FILE=data)
            self.to_main_menu(p)
            p.emulate = False
            t0 = time.perf_counter()
            p.send(b"1")
            p.read_to_end(300)
            relay.append(p.last_read - t0)
            frames.append(p.hides)
            out_bytes.append(p.bytes_uncounted)
            p.wait()
            cpu.append(p.rusage.ru_utime + p.rusage.ru_stime)
            p.close()
        r = statistics.median(relay)
        d = statistics.median(drain)
        n = statistics.median(frames)
        print("   %-44s %10s" % ("", "median"))
        print("   %-44s %9.3f s" % ("through portalix (key 1 to its end)", r))
        print("   %-44s %9.3f s" % ("plain pty, read straight away", d))
        print("   %-44s %10d" % ("frames drawn (cursor hides in its output)", n))
        print("   %-44s %10.1f" % ("frames per second", n / r))
        print("   %-44s %10d" % ("bytes portalix sent to its terminal", statistics.median(out_bytes)))
        print("   %-44s %9.3f s" % ("CPU of portalix and the command", statistics.median(cpu)))
        print("   portalix / plain pty: %.2fx; %.1f MiB/s relayed; a frame every %.1f ms (rounds: %d)"
              % (ratio(r, d), self.flood_mib / r, 1000 * r / n if n else float("nan"), rounds))
        coalesced = n / r <= 1000.0 / 16 * 1.1
        print("   frames are %scoalesced (a redraw at most every 16 ms would be %.0f frames)"
              % ("" if coalesced else "NOT ", r * 1000 / 16))
        self.report("output relay, %d MiB" % self.flood_mib, "frames coalesced",
                    "%.2fx plain pty, %.0f frames/s" % (ratio(r, d), n / r), coalesced)

    # ------------------------------------------- 5. memory and size

    def memory(self):
        print("\n== 5. Peak memory (ru_maxrss of the child) and program size")
        rss_run = self.tool("rss_run")
        out = os.path.join(self.tmp, "rss")

        def peak(argv, drive):
            p = self.spawn([rss_run, out] + argv)
            drive(p)
            p.read_to_end(30)
            p.wait()
            p.close()
            with open(out) as f:
                return int(f.read())

        hwm = {"kib": 0}

        def watch(p):
            for child in children_of(p.pid):
                hwm["kib"] = max(hwm["kib"], vm_hwm_kib(child))

        def typical(p):
            self.typical_run(p, on_step=watch)

        split = {}

        def exit_run(p):
            self.to_main_menu(p)
            watch(p)
            for child in children_of(p.pid):
                split.update(status_fields(child, ("RssAnon", "RssFile")))
            p.send(b"6")

        def first_screen_then_kill(p):
            p.read_until_quiet(0.5)
            for child in children_of(p.pid):
                os.kill(child, 9)

        typical_kib = peak([self.portalix], typical)
        exit_kib = peak([self.portalix], exit_run)
        rows = [("portalix, typical run (with the command it ran)", typical_kib),
                ("portalix, run ended with Exit (no command)", exit_kib),
                ("portalix's own peak during the typical run (VmHWM)", hwm["kib"])]
        floor = self.tool("one_frame")
        floor_kib = 0
        if os.path.exists(floor):  # built by the start-up benchmark
            floor_kib = peak([floor], first_screen_then_kill)
            rows.append(("one-write floor program", floor_kib))
        dialog = shutil.which("dialog")
        if dialog:
            rows.append(("dialog --msgbox", peak([dialog, "--msgbox", getattr(self, "welcome_text", "x"),
                                                  "25", "80"], first_screen_then_kill)))
        for name, kib in rows:
            print("   %-52s %7d KiB  %5.2f MiB" % (name, kib, kib / 1024))
        if split:
            print("   at the main menu: %d KiB of portalix's resident pages are its own (RssAnon), %d KiB"
                  " are mapped files, mostly the shared libraries (RssFile)" % (split["RssAnon"], split["RssFile"]))
        if floor_kib:
            print("   portalix (Exit run) / one-write floor: %.2fx" % ratio(exit_kib, floor_kib))
        self.report("peak RSS, typical run", "< 4 MiB", "%.2f MiB (Exit run, no command: %.2f MiB)" % (
            typical_kib / 1024, exit_kib / 1024), typical_kib < 4096)

        stripped = os.path.join(self.tmp, "portalix.stripped")
        subprocess.run(["strip", "--strip-all", "-o", stripped, self.portalix], check=True)
        print("   portalix binary: %d bytes as built, %d stripped" % (
            os.path.getsize(self.portalix), os.path.getsize(stripped)))
        size = subprocess.run(["size", stripped], capture_output=True, text=True).stdout.strip().splitlines()
        if len(size) == 2:
            print("   size(1): " + "  ".join("%s %s" % kv for kv in zip(size[0].split()[:4], size[1].split()[:4])))
        if dialog:
            print("   for comparison, %s: %d bytes (Debian's, stripped)" % (dialog, os.path.getsize(dialog)))


# ---------------------------------------------------------------- helpers


def snapshot(screen):
    return (screen.row, screen.col, screen.cursor_visible, screen.grid())


def visible(cell):
    """What a cell looks like: a blank shows only its background (and a
    reversed one its foreground), whatever colour its pen had."""
    char, fg, bg, bold, blink, reverse = cell
    if char == " ":
        return (" ", fg if reverse else bg)
    return cell


def same_cells(a, b):
    return all(visible(x) == visible(y) for ra, rb in zip(a[3], b[3]) for x, y in zip(ra, rb))


def write_grid(f, grid):
    row, col, visible, cells = grid
    f.write("G %d %d %d\n" % (row, col, 1 if visible else 0))
    for line in cells:
        f.write(" ".join("%x,%d,%d,%d" % (ord(char[0]), fg, bg, (1 if bold else 0) | (2 if blink else 0)
                                          | (4 if reverse else 0))
                         for char, fg, bg, bold, blink, reverse in line))
        f.write("\n")


def stream_breakdown(stream):
    """Bytes of a terminal stream by what they do."""
    kinds = {"cursor addressing": 0, "colours (SGR, charset)": 0, "cursor show/hide/shape": 0,
             "other sequences": 0, "blank cells": 0, "other cells": 0}
    pattern = re.compile(rb"\x1b\[[0-9;?<>= ]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b.|[\x00-\x1f]|[\xc0-\xff][\x80-\xbf]*|.",
                         re.S)
    for match in pattern.finditer(stream):
        token = match.group()
        if token.startswith(b"\x1b[") and token.endswith((b"H", b"d", b"G")):
            kind = "cursor addressing"
        elif token.startswith(b"\x1b(") or (token.startswith(b"\x1b[") and token.endswith(b"m")):
            kind = "colours (SGR, charset)"
        elif token.startswith(b"\x1b[?25") or token.startswith(b"\x1b[?12") or token.endswith(b" q"):
            kind = "cursor show/hide/shape"
        elif token.startswith(b"\x1b") or token[0] < 0x20:
            kind = "other sequences"
        elif token == b" ":
            kind = "blank cells"
        else:
            kind = "other cells"
        kinds[kind] += len(token)
    return kinds


def shared_libraries(program):
    """The shared libraries a program names (its DT_NEEDED entries) beyond
    libc and the dynamic loader, which every program here loads."""
    out = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True).stdout
    named = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)
    return [name for name in named if not name.startswith(("libc.so", "ld-linux"))]


def children_of(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(x) for x in f.read().split()]
    except OSError:
        return []


def status_fields(pid, names):
    """Fields of /proc/PID/status given in KiB, by name."""
    found = {}
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                name = line.split(":", 1)[0]
                if name in names:
                    found[name] = int(line.split()[1])
    except OSError:
        pass
    return found


def vm_hwm_kib(pid):
    return status_fields(pid, ("VmHWM",)).get("VmHWM", 0)


def machine():
    lines = []
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True).stdout
        model = [l.split(":", 1)[1].strip() for l in out.splitlines() if l.startswith("Model name")]
        lines.append("cpu: %s, %d cores online" % (model[0] if model else "?", os.cpu_count() or 0))
    except OSError:
        pass
    lines.append("kernel: %s %s" % (platform.system(), platform.release()))
    for compiler in ("g++", "clang++"):
        try:
            first = subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout.splitlines()[0]
            lines.append("%s: %s" % (compiler, first))
        except (OSError, IndexError):
            pass
    lines.append("python: %s" % sys.version.split()[0])
    return lines


BENCHMARKS = ["startup", "bytes", "keys", "flood", "memory"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=30, help="start-up runs per program")
    parser.add_argument("--flood-mib", type=int, default=20)
    parser.add_argument("--only", action="append", choices=BENCHMARKS)
    args = parser.parse_args()
    bench = Bench(os.path.abspath(args.build), args.runs, args.flood_mib)
    chosen = args.only or BENCHMARKS
    print("Portalix benchmarks")
    for line in machine():
        print("   " + line)
    work = {"startup": bench.startup, "bytes": bench.bytes_typical, "keys": bench.key_latency,
            "flood": bench.flood, "memory": bench.memory}
    failed = 0
    try:
        for name in BENCHMARKS:
            if name in chosen:
                try:
                    work[name]()
                except BenchError as e:
                    failed += 1
                    print("   could not measure: %s" % e)
    finally:
        bench.close()
    print("\n== Summary")
    for name, goal, figure, met in bench.summary:
        print("   %-38s goal %-18s %-52s %s" % (name, goal, figure, met))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
