/*
 * Writes from the first byte not yet taken until all are, so the result shows how far it came even
 * after a failure.
 */
#include "platform/posix/write_fully_posix.h"

#include <unistd.h>

#include <cerrno>

WriteResult writeFully(int fd, const void* bytes, size_t count) {
    const auto* from = static_cast<const char*>(bytes);
    WriteResult result;
    while (result.written < count) {
        const ssize_t n = write(fd, from + result.written, count - result.written);
        if (n > 0) {
            result.written += static_cast<size_t>(n);
        } else if (n == 0) {
            // No progress and no errno: stopping here avoids an endless loop.
            break;
        } else if (errno != EINTR) {
            result.error = errno;
            break;
        }
    }
    return result;
}
