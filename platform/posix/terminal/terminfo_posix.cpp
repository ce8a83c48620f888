#include "platform/posix/terminal/terminfo_posix.h"

#include <curses.h>
#include <term.h>

namespace terminfo {

bool load(const char* terminalType, int fd) {
    int status = 0;
    // The status pointer keeps setupterm from printing and exiting on its own.
    return setupterm(terminalType, fd, &status) == OK && status == 1;
}

const char* string(const char* capability) {
    const char* value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
    return value;
}

int number(const char* capability) {
    const int value = tigetnum(capability);
    return value < 0 ? -1 : value;
}

bool flag(const char* capability) { return tigetflag(capability) > 0; }

std::string fill(const char* pattern, int first, int second) {
    const char* filled = tiparm(pattern, first, second);
    return filled == nullptr ? std::string{} : std::string{filled};
}

} // namespace terminfo
