/* The floor for the key-to-screen figure: a raw-mode program that answers
 * every key with the smallest frame a line editor could send for it (the
 * cursor hidden, the character, the cursor shown behind it), without any
 * work in between. What it takes is the round trip through the
 * pseudo-terminal and the benchmark's own reading. */
#include <termios.h>
#include <unistd.h>

int main(void) {
    struct termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return 1;
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    for (;;) {
        char key[64];
        const ssize_t got = read(STDIN_FILENO, key, sizeof key);
        if (got <= 0) return 0;
        for (ssize_t i = 0; i < got; ++i) {
            char frame[] = "\x1b[?25l?\x1b[?25h";
            frame[6] = key[i];
            if (write(STDOUT_FILENO, frame, sizeof frame - 1) < 0) return 1;
        }
    }
}
