/*
 * Finds a failure's report text by a linear table search, and passes raised failures to one
 * process-wide handler. The pointer is kept without ownership, so the handler must be installed
 * before the first raise and outlive the last.
 */
#include "console/failure.h"

namespace {

struct FailureEntry {
    Failure failure;
    const char* text;
};

constexpr FailureEntry failureTable[] = {
    {Failure::illegalFunctionCall, "Illegal function call"},
    {Failure::outOfMemory, "Out of memory"},
    {Failure::outOfStringSpace, "Out of string space"},
    {Failure::deviceFault, "Device fault"},
    {Failure::badFileNameOrNumber, "Bad file name or number"},
    {Failure::deviceIoError, "Device I/O error"},
    {Failure::diskFull, "Disk full"},
    {Failure::badFileName, "Bad file name"},
    {Failure::tooManyFiles, "Too many files"},
    {Failure::deviceUnavailable, "Device unavailable"},
    {Failure::permissionDenied, "Permission denied"},
    {Failure::diskNotReady, "Disk not ready"},
    {Failure::diskMediaError, "Disk-media error"},
    {Failure::pathFileAccessError, "Path/File access error"},
    {Failure::pathNotFound, "Path not found"},
};

// The handler is process-wide by nature: a failure can be raised from any
// depth, even from a text join, and must reach the one report writer.
FailureHandler* installedHandler = nullptr;

} // namespace

const char* failureText(Failure failure) {
    for (const FailureEntry& entry : failureTable) {
        if (entry.failure == failure) return entry.text;
    }
    // Every enumerator has a row above, so only a value cast from another number, such as 6, gets
    // here.
    return "Unprintable error";
}

void installFailureHandler(FailureHandler* handler) { installedHandler = handler; }

void raiseFailure(Failure failure, FailureSite site) {
    if (installedHandler != nullptr) installedHandler->fail(failure, site);
    // Reached when no handler is installed: the trap stops the program, since returning from a
    // noreturn function is undefined.
    __builtin_trap();
}
