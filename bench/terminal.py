"""The terminal side of the benchmarks: a program started on a pseudo-terminal
of 80x25, its output read as fast as it comes, answered the way xterm
answers, and kept as cells by a small screen emulator.

The emulator knows what Portalix's frame builder and ncurses send to an
xterm-256color terminal: cursor addressing and motion, erasing, SGR
colours, scrolling regions, line insert/delete, repeat, the cursor's
visibility and shape, UTF-8 text with the deferred wrap of the last
column. It is there so that the benchmarks can tell when a screen is
complete and can hand the same screens to the reference programs.
"""
import fcntl
import os
import select
import signal
import struct
import termios
import time

ROWS = 25
COLUMNS = 80

# xterm's answer to the primary device attributes request (ESC [ c). Like
# xterm it does not answer the kitty keyboard query (ESC [ ? u).
DA1_QUERY = b"\x1b[c"
DA1_ANSWER = b"\x1b[?64;1;2;6;9;15;18;21;22c"
# civis of xterm-256color; Portalix's frame builder starts every frame that
# changes a cell with it while the cursor is shown.
HIDE_CURSOR = b"\x1b[?25l"


class Cell:
    __slots__ = ("char", "fg", "bg", "bold", "blink", "reverse")

    def __init__(self, char=" ", fg=-1, bg=-1, bold=False, blink=False, reverse=False):
        self.char = char
        self.fg = fg
        self.bg = bg
        self.bold = bold
        self.blink = blink
        self.reverse = reverse

    def key(self):
        return (self.char, self.fg, self.bg, self.bold, self.blink, self.reverse)

    def copy(self):
        return Cell(self.char, self.fg, self.bg, self.bold, self.blink, self.reverse)


class Screen:
    """Cells of an 80x25 terminal, fed with the bytes a program wrote."""

    def __init__(self):
        self.pen = Cell()
        self.cells = [[Cell() for _ in range(COLUMNS)] for _ in range(ROWS)]
        self.row = 0
        self.col = 0
        self.pending_wrap = False
        self.cursor_visible = True
        self.cursor_shape = 0
        self.top = 0
        self.bottom = ROWS - 1
        self.bells = 0
        self.queries = 0  # device attribute requests seen
        self.last_char = " "
        self._state = "ground"
        self._params = ""
        self._utf8 = b""

    # ------------------------------------------------------------ reading

    def text(self, row):
        return "".join(c.char for c in self.cells[row])

    def contains(self, needle):
        return any(needle in self.text(r) for r in range(ROWS))

    def grid(self):
        return [[c.key() for c in row] for row in self.cells]

    # ------------------------------------------------------------ feeding

    def feed(self, data):
        for byte in data:
            state = self._state
            if state == "ground":
                if byte == 0x1B:
                    self._state = "escape"
                elif byte < 0x20 or byte == 0x7F:
                    self._control(byte)
                else:
                    self._text_byte(byte)
            elif state == "escape":
                self._escape(byte)
            elif state == "csi":
                if 0x40 <= byte <= 0x7E:
                    self._state = "ground"
                    self._csi(self._params, chr(byte))
                else:
                    self._params += chr(byte)
            elif state == "charset":
                self._state = "ground"
            elif state == "string":  # OSC, DCS and the like: up to BEL or ST
                if byte == 0x07:
                    self._state = "ground"
                elif byte == 0x1B:
                    self._state = "string_esc"
            elif state == "string_esc":
                self._state = "ground" if byte == ord("\\") else "string"

    def _text_byte(self, byte):
        if self._utf8:
            self._utf8 += bytes([byte])
            lead = self._utf8[0]
            need = 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
            if len(self._utf8) < need:
                return
            char = self._utf8.decode("utf-8", "replace")
            self._utf8 = b""
            self._put(char)
        elif byte >= 0xC0:
            self._utf8 = bytes([byte])
        else:
            self._put(chr(byte))

    def _put(self, char):
        if self.pending_wrap:
            self.col = 0
            self._line_feed()
            self.pending_wrap = False
        cell = self.pen.copy()
        cell.char = char
        self.cells[self.row][self.col] = cell
        self.last_char = char
        if self.col == COLUMNS - 1:
            self.pending_wrap = True
        else:
            self.col += 1

    def _control(self, byte):
        if byte == 0x07:
            self.bells += 1
        elif byte == 0x08:
            self.col = max(0, self.col - 1)
            self.pending_wrap = False
        elif byte == 0x0D:
            self.col = 0
            self.pending_wrap = False
        elif byte in (0x0A, 0x0B, 0x0C):
            self._line_feed()
            self.pending_wrap = False
        elif byte == 0x09:
            self.col = min(COLUMNS - 1, (self.col // 8 + 1) * 8)

    def _escape(self, byte):
        char = chr(byte)
        self._state = "ground"
        if char == "[":
            self._state = "csi"
            self._params = ""
        elif char in "()*+":
            self._state = "charset"
        elif char in "]PX^_":
            self._state = "string"
        elif char == "M":  # reverse index
            if self.row == self.top:
                self._scroll_down(self.top, self.bottom, 1)
            elif self.row > 0:
                self.row -= 1
        elif char == "D":
            self._line_feed()
        elif char == "E":
            self.col = 0
            self._line_feed()
        elif char == "7":
            self._saved = (self.row, self.col, self.pen.copy())
        elif char == "8" and hasattr(self, "_saved"):
            self.row, self.col, pen = self._saved
            self.pen = pen.copy()
        elif char == "c":
            self.__init__()

    def _numbers(self, params, default=1):
        out = []
        for part in params.split(";"):
            try:
                out.append(int(part) if part else default)
            except ValueError:
                out.append(default)
        return out

    def _csi(self, params, final):
        if params.startswith("?"):
            self._private(params[1:], final)
            return
        if params.startswith((">", "<", "=")):
            return  # key reporting modes and queries
        if final == " q" or params.endswith(" "):
            if final == "q":
                self.cursor_shape = self._numbers(params.strip(), 0)[0]
            return
        n = self._numbers(params)
        first = n[0]
        if final in "Hf":
            row = n[0] if n else 1
            col = n[1] if len(n) > 1 else 1
            self._move(row - 1, col - 1)
        elif final == "A":
            self._move(max(self.top if self.row >= self.top else 0, self.row - first), self.col)
        elif final == "B":
            self._move(min(self.bottom if self.row <= self.bottom else ROWS - 1, self.row + first), self.col)
        elif final == "C":
            self._move(self.row, self.col + first)
        elif final == "D":
            self._move(self.row, self.col - first)
        elif final == "G" or final == "`":
            self._move(self.row, first - 1)
        elif final == "d":
            self._move(first - 1, self.col)
        elif final == "E":
            self._move(self.row + first, 0)
        elif final == "F":
            self._move(self.row - first, 0)
        elif final == "J":
            self._erase_display(self._numbers(params, 0)[0])
        elif final == "K":
            self._erase_line(self._numbers(params, 0)[0])
        elif final == "X":
            for c in range(self.col, min(COLUMNS, self.col + first)):
                self.cells[self.row][c] = self._blank()
        elif final == "@":
            line = self.cells[self.row]
            for _ in range(min(first, COLUMNS - self.col)):
                line.insert(self.col, self._blank())
                line.pop()
        elif final == "P":
            line = self.cells[self.row]
            for _ in range(min(first, COLUMNS - self.col)):
                line.pop(self.col)
                line.append(self._blank())
        elif final == "L":
            if self.top <= self.row <= self.bottom:
                self._scroll_down(self.row, self.bottom, first)
        elif final == "M":
            if self.top <= self.row <= self.bottom:
                self._scroll_up(self.row, self.bottom, first)
        elif final == "S":
            self._scroll_up(self.top, self.bottom, first)
        elif final == "T":
            self._scroll_down(self.top, self.bottom, first)
        elif final == "b":
            for _ in range(first):
                self._put(self.last_char)
        elif final == "r":
            top = n[0] if params else 1
            bottom = n[1] if len(n) > 1 else ROWS
            self.top, self.bottom = max(0, top - 1), min(ROWS - 1, bottom - 1)
            self._move(0, 0)
        elif final == "m":
            self._sgr(params)
        elif final == "c" and (params in ("", "0")):
            self.queries += 1
        # everything else (modes, reports, window operations) changes no cell

    def _private(self, params, final):
        if final in "hl":
            for mode in self._numbers(params, 0):
                if mode == 25:
                    self.cursor_visible = final == "h"
                elif mode in (1049, 47, 1047) and final == "h":
                    self._erase_display(2)

    def _move(self, row, col):
        self.row = min(max(row, 0), ROWS - 1)
        self.col = min(max(col, 0), COLUMNS - 1)
        self.pending_wrap = False

    def _blank(self):
        # Erasing takes the pen's background (bce), and its foreground as
        # well. The foreground of a blank cannot be seen, but these grids are
        # what ncurses is handed to draw: a blank with the default foreground
        # beside text in a colour costs ncurses a colour change that the grid
        # Portalix drew never asked for (its blanks carry their attribute's
        # foreground, and it erases with that attribute's pen). Taking the
        # whole pen gives the reference the very grid Portalix had; checking
        # a screen ncurses drew is unaffected, as that ignores a blank's
        # foreground (run_benchmarks.visible).
        return Cell(" ", self.pen.fg, self.pen.bg)

    def _erase_line(self, how):
        start, end = {0: (self.col, COLUMNS), 1: (0, self.col + 1), 2: (0, COLUMNS)}.get(how, (0, 0))
        for c in range(start, end):
            self.cells[self.row][c] = self._blank()

    def _erase_display(self, how):
        if how == 0:
            self._erase_line(0)
            rows = range(self.row + 1, ROWS)
        elif how == 1:
            self._erase_line(1)
            rows = range(0, self.row)
        else:
            rows = range(ROWS)
        for r in rows:
            self.cells[r] = [self._blank() for _ in range(COLUMNS)]

    def _line_feed(self):
        if self.row == self.bottom:
            self._scroll_up(self.top, self.bottom, 1)
        elif self.row < ROWS - 1:
            self.row += 1

    def _scroll_up(self, top, bottom, count):
        for _ in range(min(count, bottom - top + 1)):
            del self.cells[top]
            self.cells.insert(bottom, [self._blank() for _ in range(COLUMNS)])

    def _scroll_down(self, top, bottom, count):
        for _ in range(min(count, bottom - top + 1)):
            del self.cells[bottom]
            self.cells.insert(top, [self._blank() for _ in range(COLUMNS)])

    def _sgr(self, params):
        parts = self._numbers(params, 0) if params else [0]
        pen = self.pen
        i = 0
        while i < len(parts):
            p = parts[i]
            if p == 0:
                self.pen = pen = Cell()
            elif p == 1:
                pen.bold = True
            elif p == 22:
                pen.bold = False
            elif p in (5, 6):
                pen.blink = True
            elif p == 25:
                pen.blink = False
            elif p == 7:
                pen.reverse = True
            elif p == 27:
                pen.reverse = False
            elif 30 <= p <= 37:
                pen.fg = p - 30
            elif 40 <= p <= 47:
                pen.bg = p - 40
            elif 90 <= p <= 97:
                pen.fg = p - 90 + 8
            elif 100 <= p <= 107:
                pen.bg = p - 100 + 8
            elif p == 39:
                pen.fg = -1
            elif p == 49:
                pen.bg = -1
            elif p in (38, 48) and i + 2 < len(parts) and parts[i + 1] == 5:
                if p == 38:
                    pen.fg = parts[i + 2]
                else:
                    pen.bg = parts[i + 2]
                i += 2
            i += 1


# ---------------------------------------------------------------- the pty


def open_pty():
    """A pseudo-terminal of 80x25: (master, slave path). The slave side is
    opened again by the child, which makes it its controlling terminal."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    path = os.ttyname(slave)
    os.close(slave)
    return master, path


class Program:
    """One program on its own pseudo-terminal, in a session of its own.

    posix_spawn with setsid and an open of the slave as file action: the
    terminal becomes the controlling one, and the start costs no more than
    the exec itself.
    """

    def __init__(self, argv, env, cwd=None):
        self.master, slave_path = open_pty()
        actions = [
            (os.POSIX_SPAWN_OPEN, 0, slave_path, os.O_RDWR, 0),
            (os.POSIX_SPAWN_DUP2, 0, 1),
            (os.POSIX_SPAWN_DUP2, 0, 2),
            (os.POSIX_SPAWN_CLOSE, self.master),
        ]
        old = os.getcwd()
        if cwd:
            os.chdir(cwd)
        try:
            self.started = time.perf_counter()
            self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        finally:
            os.chdir(old)
        self.screen = Screen()
        self.output = bytearray()
        # Off for floods: then only bytes and frame starts are counted.
        self.emulate = True
        self.reads = []  # (time, bytes) of every read while emulating
        self.bytes_uncounted = 0
        self.hides = 0  # cursor hides seen while not emulating: frames
        self._tail = b""
        self.last_read = self.started
        self.eof = False
        self.rusage = None
        self.status = None
        self._answered = 0

    def _read_once(self, timeout):
        """Reads what is there within timeout seconds; False on nothing."""
        if self.eof:
            return False
        ready, _, _ = select.select([self.master], [], [], max(0.0, timeout))
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: every slave side is closed
            data = b""
        if not data:
            self.eof = True
            return False
        self.last_read = time.perf_counter()
        if not self.emulate:
            self.bytes_uncounted += len(data)
            joined = self._tail + data
            self.hides += joined.count(HIDE_CURSOR)
            self._tail = joined[-(len(HIDE_CURSOR) - 1):]
            return True
        self.reads.append((self.last_read, len(data)))
        self.output += data
        self.screen.feed(data)
        while self._answered < self.screen.queries:
            os.write(self.master, DA1_ANSWER)
            self._answered += 1
        return True

    def read_until(self, condition, timeout=10.0):
        """Reads until condition(self) holds; False at the deadline or the end."""
        deadline = time.perf_counter() + timeout
        while not condition(self):
            left = deadline - time.perf_counter()
            if left <= 0 or self.eof:
                return condition(self)
            self._read_once(left)
        return True

    def read_until_quiet(self, quiet=0.2, timeout=30.0):
        """Reads until nothing has come for quiet seconds (or the end)."""
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline and not self.eof:
            if not self._read_once(quiet):
                return True
        return self.eof

    def read_to_end(self, timeout=120.0):
        deadline = time.perf_counter() + timeout
        while not self.eof and time.perf_counter() < deadline:
            self._read_once(deadline - time.perf_counter())
        return self.eof

    def send(self, data):
        os.write(self.master, data)

    def wait(self):
        """Reaps the program; its resource usage is kept (ru_maxrss in KiB)."""
        if self.status is None:
            _, self.status, self.rusage = os.wait4(self.pid, 0)
        return self.status

    def kill(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.wait()
        self.close()

    def close(self):
        if self.master >= 0:
            os.close(self.master)
            self.master = -1
