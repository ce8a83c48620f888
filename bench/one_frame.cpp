// The floor for the start-up figure: a program that does nothing but put
// one finished 80x25 screen on its terminal, in a single write. The bytes
// are made at build time (FRAME_FILE: a C array initialiser); the benchmark
// uses the very bytes of Portalix's welcome screen, so the two differ only
// in what happens before the write.
#include <unistd.h>

namespace {

const unsigned char frame[] = {
#include FRAME_FILE
};

} // namespace

int main() {
    if (write(STDOUT_FILENO, frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) return 1;
    // Stay, like a program waiting for its first key, until the benchmark ends it.
    pause();
    return 0;
}
