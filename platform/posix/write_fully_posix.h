// Writing a whole buffer to a file descriptor, the one loop every POSIX
// back end uses: again after a signal, on after a short write.
#pragma once
#include <stddef.h>

struct WriteResult {
    size_t written = 0;
    // The errno of the write that failed; 0 when all was written or a
    // write took nothing.
    int error = 0;
};

// Allocates nothing and calls nothing but write(2), so it may run in a
// signal handler and between fork and exec.
WriteResult writeFully(int fd, const void* bytes, size_t count);
