"""Failures, skips and the checks the scenarios make on a screen.

A screen here is anything with row_text(row, trim=True), cell(row, col)
(a cell with code, fg, bg, blink) and dump(); rows and columns count from 1.
"""
ROWS = 25
COLUMNS = 80

# In an expected screen, a row of free wording that must not be blank.
ANY_ROW = "<any>"


class TestFailure(AssertionError):
    pass


class TestSkip(Exception):
    pass


def serial(fn):
    """Marks a test that measures time: it runs alone, before the others."""
    fn.serial = True
    return fn


def check(condition, message, screen=None):
    if not condition:
        if screen is not None:
            message = "%s\n%s" % (message, screen.dump())
        raise TestFailure(message)


def check_rows(screen, first_row, expected):
    """Rows from first_row on read exactly the expected texts (trailing blanks trimmed)."""
    for i, want in enumerate(expected):
        row = first_row + i
        got = screen.row_text(row)
        check(got == want.rstrip(" "), "row %d: expected %r, got %r" % (row, want.rstrip(" "), got), screen)


def check_attr(screen, rows, fg, bg, cols=None, blink=False, blanks_fg=False, what=""):
    """Every cell of rows (and cols) has background bg and no blink; every
    non-blank one also has foreground fg (blanks too when blanks_fg)."""
    cols = cols or range(1, COLUMNS + 1)
    for r in rows:
        for c in cols:
            cell = screen.cell(r, c)
            ok = cell.bg == bg and cell.blink == blink
            if fg is not None and (blanks_fg or cell.code != 32):
                ok = ok and cell.fg == fg
            if not ok:
                check(False, "%sexpected %s on %d at row %d col %d, got %r" % (
                    what + ": " if what else "", fg, bg, r, c, cell), screen)


def shows(screen, rows, first_row=1, blank_through=ROWS):
    """The rows from first_row read as expected (ANY_ROW: any text but
    none), and the rows after them up to blank_through are blank."""
    for i, want in enumerate(rows):
        got = screen.row_text(first_row + i)
        if (got == "") if want == ANY_ROW else (got != want.rstrip(" ")):
            return False
    return all(screen.row_text(r) == "" for r in range(first_row + len(rows), blank_through + 1))


def check_shows(screen, rows, name, first_row=1, rest_blank=True):
    """shows() as a check, naming the first row that differs."""
    for i, want in enumerate(rows):
        row = first_row + i
        got = screen.row_text(row)
        if want == ANY_ROW:
            check(got != "", "row %d (%s): text expected, the row is blank" % (row, name), screen)
        else:
            want = want.rstrip(" ")
            check(got == want, "row %d (%s): expected %r, got %r" % (row, name, want, got), screen)
    if rest_blank:
        for row in range(first_row + len(rows), ROWS + 1):
            check(screen.row_text(row) == "", "row %d (%s): blank expected" % (row, name), screen)
