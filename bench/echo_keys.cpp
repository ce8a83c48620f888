// The floor for the key-to-screen figure: a raw-mode program that answers
// every key with the smallest frame a line editor could send for it (hide
// the cursor, go to the cell, the character, put the cursor behind it,
// show it), without any work in between. What it takes is the round trip
// through the pseudo-terminal and the benchmark's own reading.
#include <termios.h>
#include <unistd.h>

#include <cstdio>

int main() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return 1;
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    int column = 0;
    char key[64];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, key, sizeof key);
        if (got <= 0) return 0;
        for (ssize_t i = 0; i < got; ++i) {
            char frame[80];
            const int row = 3 + column / 80;
            const int length = std::snprintf(frame, sizeof frame, "\x1b[?25l\x1b[%d;%dH%c\x1b[%d;%dH\x1b[?12l\x1b[?25h",
                                             row, column % 80 + 1, key[i], 3 + (column + 1) / 80, (column + 1) % 80 + 1);
            if (write(STDOUT_FILENO, frame, static_cast<size_t>(length)) < 0) return 1;
            column = (column + 1) % 255;
        }
    }
}
