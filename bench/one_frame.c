/* The floor for the start-up figure: a plain C program that does nothing
 * but put Portalix's first screen on its terminal, the very same bytes in
 * a single write. The bytes are made at build time (FRAME_FILE: a C array
 * initialiser, from a run of Portalix), so the two differ only in what
 * happens before the write. */
#include <termios.h>
#include <unistd.h>

static const unsigned char frame[] = {
#include FRAME_FILE
};

/* The terminal set raw, as Portalix sets it: the frame moves down a row
 * with a bare line feed, which output processing would turn into two
 * bytes, and the terminal's answer to the query must not be echoed. */
static void rawMode(void) {
    struct termios mode;
    if (tcgetattr(STDOUT_FILENO, &mode) != 0) return;
    cfmakeraw(&mode);
    tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
}

int main(void) {
    rawMode();
    if (write(STDOUT_FILENO, frame, sizeof frame) != (ssize_t)sizeof frame) return 1;
    /* Stay, like a program waiting for its first key, until the benchmark ends it. */
    pause();
    return 0;
}
