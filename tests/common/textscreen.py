"""The 80x25 text screen as both harnesses read it back, and the polling
every session does on it.

A harness's Screen derives from TextScreen and fills in self.cells (rows
of cells with char, code, fg, bg, blink), cursor_row, cursor_col and
cursor_visible; it names its cells' colours in _attr_key and adds its own
state to the dump's first line in _state_note. Its Session derives from
Polling and provides screen(), keys(*names), type(text) and ctx.time_scale.

Nothing here sleeps for a fixed time to let something happen: every wait
polls until a condition holds or a deadline passes, and the failure then
shows the last screen seen.
"""
import time

from common.checks import COLUMNS, ROWS, TestFailure

POLL_INTERVAL = 0.02


class TextScreen:
    cells = ()
    cursor_row = 1
    cursor_col = 1
    cursor_visible = False

    # Rows and columns are counted from 1, as on the PC screen.
    def cell(self, row, col):
        return self.cells[row - 1][col - 1]

    def row_text(self, row, trim=True):
        text = "".join(c.char for c in self.cells[row - 1])
        return text.rstrip(" ") if trim else text

    def text(self):
        return [self.row_text(r) for r in range(1, ROWS + 1)]

    def find(self, needle):
        """(row, col) of the first occurrence of needle, or None."""
        for r in range(1, ROWS + 1):
            c = self.row_text(r, trim=False).find(needle)
            if c >= 0:
                return (r, c + 1)
        return None

    def find_all(self, needle):
        found = []
        for r in range(1, ROWS + 1):
            line = self.row_text(r, trim=False)
            start = 0
            while True:
                c = line.find(needle, start)
                if c < 0:
                    break
                found.append((r, c + 1))
                start = c + 1
        return found

    def contains(self, needle):
        return self.find(needle) is not None

    def same_as(self, other):
        return self.cells == other.cells and (self.cursor_row, self.cursor_col, self.cursor_visible) == (
            other.cursor_row, other.cursor_col, other.cursor_visible)

    def dump(self):
        """The screen as text with its colour runs, for failure messages."""
        out = ["+" + "-" * COLUMNS + "+  cursor row %d col %d %s%s" % (
            self.cursor_row, self.cursor_col, "visible" if self.cursor_visible else "hidden", self._state_note())]
        for r in range(1, ROWS + 1):
            out.append("|" + self.row_text(r, trim=False) + "| %2d %s" % (r, self._attr_runs(r)))
        out.append("+" + "-" * COLUMNS + "+")
        return "\n".join(out)

    def _state_note(self):
        return ""

    def _attr_key(self, cell):
        return "%d/%d%s" % (cell.fg, cell.bg, "*" if cell.blink else "")

    def _attr_runs(self, row):
        runs = []
        for c in self.cells[row - 1]:
            key = self._attr_key(c)
            if runs and runs[-1][0] == key:
                runs[-1][1] += 1
            else:
                runs.append([key, 1])
        return " ".join("%s x%d" % (a, n) for a, n in runs)


class AttrCell:
    """One cell of a PC text screen: its character and its attribute byte
    (foreground in the low four bits, background in the next three, blink
    or, in a console, a bright background in the top one). A harness's
    cell adds char and code, whichever of the two it reads."""
    __slots__ = ()
    top_bit = "blink"

    @property
    def fg(self):
        return self.attr & 0x0F

    @property
    def bg(self):
        return (self.attr >> 4) & 0x07

    @property
    def blink(self):
        return bool(self.attr & 0x80)

    def __eq__(self, other):
        return type(other) is type(self) and (self.char, self.attr) == (other.char, other.attr)

    def __repr__(self):
        return "Cell(%r, %d on %d%s)" % (self.char, self.fg, self.bg, ", " + self.top_bit if self.blink else "")


class AttrScreen(TextScreen):
    """A screen of AttrCells, its colour runs named by the attribute byte."""

    def _attr_key(self, cell):
        return "%02X" % cell.attr


def wait_value(reader, what, time_scale, timeout=5.0):
    """Polls reader() until it returns something other than None."""
    deadline = time.monotonic() + timeout * time_scale
    while True:
        value = reader()
        if value is not None:
            return value
        if time.monotonic() > deadline:
            raise TestFailure("timed out waiting for " + what)
        time.sleep(POLL_INTERVAL)


class Polling:
    """The waits and typing every session offers on top of screen(), keys() and type()."""

    def wait_for(self, predicate, what, timeout=5.0):
        """Polls until predicate(screen) is true; returns that screen."""
        deadline = time.monotonic() + timeout * self.ctx.time_scale
        while True:
            s = self.screen()
            try:
                if predicate(s):
                    return s
            except (IndexError, ValueError):
                pass
            if time.monotonic() > deadline:
                raise TestFailure("timed out after %.1fs waiting for %s\n%s" % (
                    timeout * self.ctx.time_scale, what, s.dump()))
            time.sleep(POLL_INTERVAL)

    def wait_text(self, needle, timeout=5.0):
        return self.wait_for(lambda s: s.contains(needle), "%r on the screen" % needle, timeout)

    def wait_row(self, row, text, timeout=5.0):
        return self.wait_for(lambda s: s.row_text(row) == text, "row %d to read %r" % (row, text), timeout)

    def hold_unchanged(self, reference, seconds=0.4, what="the screen to stay unchanged"):
        """Watches the screen for a while; fails on any change against reference."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            s = self.screen()
            if not s.same_as(reference):
                raise TestFailure("%s, but it changed.\nbefore:\n%s\nafter:\n%s" % (
                    what, reference.dump(), s.dump()))
            time.sleep(POLL_INTERVAL)
        return reference

    def line(self, text):
        self.type(text)
        self.keys("Enter")
