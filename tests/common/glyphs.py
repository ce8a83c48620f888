"""Code page 437 as a screen shows it: the glyph of each byte, and the byte
each glyph stands for. The harness that reads bytes (DOSBox) names them with
glyph(); those that read Unicode (tmux, the Windows console) go back with
cp437_code()."""

_LOW_GLYPHS = (
    " \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
    "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"
)


def glyph(code):
    """The Unicode character that shows the code page 437 byte code."""
    if code < 32:
        return _LOW_GLYPHS[code]
    if code == 127:
        return "\u2302"
    return bytes([code]).decode("cp437")  # 255 is the no-break space


GLYPHS = tuple(glyph(code) for code in range(256))

_CODES = {}
for _code, _glyph in enumerate(GLYPHS):
    _CODES.setdefault(_glyph, _code)
_CODES[" "] = 32  # code 0 shows as a blank too; a blank is read as the space
_CODES["\u03B2"] = 225  # beta, which some fonts draw for the German sharp s


def cp437_code(char):
    """The code page 437 code that shows this Unicode character (-1: none)."""
    return _CODES.get(char, -1)
