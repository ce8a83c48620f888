"""What the shared scenarios see differently on each platform, in one place.

Each driver's context carries one of these as ctx.platform: TERMINAL
(tests/e2e, the POSIX program in tmux), DOS (tests/dos, PORTALIX.COM in
DOSBox) and WINDOWS (tests/windows, portalix.exe in Wine's console). The
flows in tests/scenarios read only what is declared here; everything
else about a run (keys, screens, the files and the command line it must
produce) is the same program's and written once.
"""
from common.checks import ROWS, check
from common.screens import DIFFICULTY_MENU, LEVEL_MENU, OPTIONS_ENTRY_ROW, WELCOME_PRESS, WELCOME_TITLE, Flows

# A run that ends normally ends with 0; after a failure report or a break, 1.
NORMAL_EXIT = 0
FAILURE_EXIT = 1


class Platform:
    name = None
    flows = Flows()
    # Keys the main menu must ignore besides those every platform sends.
    more_ignored_keys = ()
    # Scenarios a platform cannot play (its driver has no way to send the key).
    not_played = ()
    # The key that ends a page of DIR /P, and how a paused listing looks.
    listing_next_key = "Space"
    listing_pause = "Press any key"

    def listing_paused(self, screen):
        """A page of the /D listing waits for its key."""
        rows = range(max(1, screen.cursor_row - 1), screen.cursor_row + 1)
        return any(self.listing_pause in screen.row_text(r) for r in rows)

    def listed(self, name):
        """How DIR shows a file NAME.EXT: in the DOS way, name and extension in columns."""
        base, _, extension = name.partition(".")
        return "%-8s %s" % (base, extension)

    def stand_in_line(self, args):
        """The line the game stand-in writes when it runs with args."""
        return "DOOM2 stand-in ran"

    def handed_over(self, command):
        """What the interpreter gets for the command line, in the driver's terms."""
        raise NotImplementedError

    def missing_interpreter(self, ctx):
        """A COMSPEC that names no program."""
        raise NotImplementedError

    def game_not_found(self, command):
        """The rows the interpreter writes when it finds no DOOM2 for command."""
        raise NotImplementedError

    # Rows the shell writes right below the closing screen once the program
    # has ended with exit code rc (none where nothing follows it).
    def rows_after_end(self, rc):
        return []

    # The line end that a key at the exit prompt gives: the row the prompt
    # stands on afterwards, for a prompt first shown on row 25.
    exit_prompt_row_after_key = 24

    def cursor_shape(self, screen):
        """The line editor's cursor as the driver reads it back: "underline"
        (overwrite mode) or "lower half" (insert mode), None where the
        driver cannot see a cursor's shape."""
        return None

    def check_given_back(self, final):
        """The terminal or console as the program found it, after the end."""

    def check_while_running(self, screen):
        """The terminal or console as the program makes it while it runs."""


class TerminalFlows(Flows):
    """A terminal counts a fixed screen as shown by its own rows and the
    blank row under it, and the welcome screen by its title, its prompt
    and its last row."""
    blank_through = {"main_menu": 7, "level_menu": len(LEVEL_MENU), "options_menu": OPTIONS_ENTRY_ROW,
                     "more_prompt": ROWS, "difficulty_menu": len(DIFFICULTY_MENU)}

    def is_welcome(self, s):
        return s.row_text(1).find(WELCOME_TITLE) == 27 and s.row_text(12) == WELCOME_PRESS and s.row_text(16) != ""


class Terminal(Platform):
    """The POSIX program in tmux: the shipped COMMAND.COM runs the DOOM2
    stand-in from PATH; a recording interpreter as COMSPEC catches the
    command line; a shell around the program reports its exit status."""
    name = "terminal"
    flows = TerminalFlows()
    not_played = ("shift_alone_ends_the_wait",)  # tmux sends no modifier alone
    listing_pause = "Press any key to continue"

    def listing_paused(self, screen):
        return self.listing_pause in screen.row_text(screen.cursor_row)

    def stand_in_line(self, args):
        return "DOOM2 stand-in: " + " ".join(args)

    def handed_over(self, command):
        return ["/C", command]

    def missing_interpreter(self, ctx):
        return ctx.tmp + "/NOSUCH/COMMAND.COM"

    def game_not_found(self, command):
        return ["Bad command or file name"]

    def rows_after_end(self, rc):
        return ["rc=%d" % rc]

    exit_prompt_row_after_key = None  # the shell's report follows at once

    def check_given_back(self, final):
        check(final.cursor_visible, "the cursor is visible again after the end", final)
        check(not final.alternate_on, "the normal screen is in use after the end", final)


class Dos(Platform):
    """PORTALIX.COM in DOSBox: DOSBox's COMMAND.COM runs DOOM2.BAT, TAIL.COM
    as COMSPEC keeps the command tail byte for byte."""
    name = "dos"
    flows = type("DosFlows", (Flows,), {"welcome_timeout_s": 10.0})()  # DOSBox itself starts first
    more_ignored_keys = ("Shift",)
    # The PSP's tail holds "/C " and 123 characters of command with its
    # carriage return: a line of 124 is refused there (test_command_tail).
    not_played = ("command_line_of_124_characters_is_run",)

    def handed_over(self, command):
        # The length byte, then "/C " and the command, and the carriage return.
        tail = b"/C " + command.encode("cp437")
        return bytes([len(tail)]) + tail + b"\r"

    def missing_interpreter(self, ctx):
        return "C:\\NOSUCH\\COMMAND.COM"

    def game_not_found(self, command):
        return ["Illegal command: %s." % command.split()[0]]  # DOSBox's own shell

    def cursor_shape(self, screen):
        # The CRTC's first and last scan line, which the BIOS scales to the
        # cell's height: the underline is two lines thick, the lower half
        # four in a cell of eight and eight in one of sixteen.
        first, last = screen.cursor_shape
        return "lower half" if last - first + 1 >= 4 else "underline"


class Windows(Platform):
    """portalix.exe in Wine's console: cmd.exe runs the DOOM2.EXE stand-in,
    TAIL.EXE as COMSPEC keeps its command line; the console it was given
    comes back at the end."""
    name = "windows"
    flows = type("WindowsFlows", (Flows,), {"welcome_timeout_s": 10.0})()  # the console window comes up first
    more_ignored_keys = ("Shift", "C-Break")
    # Wine's cmd.exe reads a line at its pause where Windows takes any key;
    # Enter does for both.
    listing_next_key = "Enter"
    listing_pause = "Press"
    exit_prompt_row_after_key = None  # the console keeps the prompt where it stood

    def listed(self, name):
        return name

    def handed_over(self, command):
        return "/C " + command

    def missing_interpreter(self, ctx):
        return "Z:\\no\\such\\interpreter.exe"

    def game_not_found(self, command):
        # Wine's cmd.exe, its line broken at the 80th column.
        line = "Can't recognize '%s' as an internal or external command, or batch script." % command
        return [line[:80], line[80:]]

    def cursor_shape(self, screen):
        return "lower half" if screen.cursor_size >= 40 else "underline"  # the cell's percentage it fills

    def check_given_back(self, final):
        # The scenarios that look start with a console unlike Portalix's own.
        check(final.found["buffer_size"] == (120, 300), "the helper made a console of the user's own", final)
        check(final.state() == final.found, "the console given back: %r, found %r" % (final.state(), final.found),
              final)

    def check_while_running(self, screen):
        check(screen.buffer_size == (80, 25), "the buffer is 80x25 while Portalix runs", screen)
        check(screen.window == (0, 0, 79, 24), "the window shows the whole buffer", screen)


TERMINAL = Terminal()
DOS = Dos()
WINDOWS = Windows()
