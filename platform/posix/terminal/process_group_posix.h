// Whether a stop from the keyboard (SIGTSTP) would really stop the
// program. The kernel throws such a stop away when the program's process
// group is orphaned, as when it is a terminal multiplexer's pane command
// or started by sh -c with nothing else in its group: nothing there could
// continue it. The terminal is then not to be given back for it.
#pragma once
#include <stddef.h>
#include <sys/types.h>

namespace process_group {

// A group is orphaned when none of its members has a parent in another
// group of the same session. The members looked at are the program and
// those of its ancestors in its own group, the ones a shell's job or a
// pipeline has. Safe in a signal handler: system calls and /proc only.
bool stopWouldHappen();

// The parent process id in the text of /proc/PID/stat; -1 when the text
// is not such a line. The command name in it may hold any byte.
pid_t parentInStat(const char* text, size_t length);

} // namespace process_group
