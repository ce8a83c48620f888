// The one piece of work a fatal signal's handler does first.
#include "platform/posix/fatal_cleanup_posix.h"

#include <atomic>

namespace {

// Read by a signal handler: a lock-free atomic, never a lock.
std::atomic<fatal_cleanup::Work> pending{nullptr};

} // namespace

namespace fatal_cleanup {

void set(Work work) { pending.store(work); }

// The work runs once: a second fatal signal finds nothing left to do.
void run() {
    const Work work = pending.exchange(nullptr);
    if (work != nullptr) work();
}

} // namespace fatal_cleanup
