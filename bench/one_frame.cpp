// The floor for the start-up figure: a program that does nothing but put
// one finished 80x25 screen on its terminal, in a single write. The bytes
// are made at build time (FRAME_FILE: a C array initialiser); the benchmark
// uses the very bytes of Portalix's welcome screen, so the two differ only
// in what happens before the write.
#include <termios.h>
#include <unistd.h>

namespace {

const unsigned char frame[] = {
#include FRAME_FILE
};

// The frame moves down a row with a bare line feed, as Portalix sends it
// to a terminal it has set raw; with the terminal's output processing on,
// each would gain a carriage return and the screen would come out wrong.
void rawOutput() {
    termios mode{};
    if (tcgetattr(STDOUT_FILENO, &mode) != 0) return;
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
}

} // namespace

int main() {
    rawOutput();
    if (write(STDOUT_FILENO, frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) return 1;
    // Stay, like a program waiting for its first key, until the benchmark ends it.
    pause();
    return 0;
}
