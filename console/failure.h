// Numbered failures and the one way they are raised. Nothing in Portalix
// catches a failure: raiseFailure hands it to the installed handler, which
// writes the failure report and ends the program.
#pragma once
#include <stdint.h>

enum class Failure : uint8_t {
    illegalFunctionCall = 5,
    outOfMemory = 7,
    outOfStringSpace = 14,
    deviceFault = 25,
    badFileNameOrNumber = 52,
    deviceIoError = 57,
    diskFull = 61,
    badFileName = 64,
    tooManyFiles = 67,
    deviceUnavailable = 68,
    permissionDenied = 70,
    diskNotReady = 71,
    diskMediaError = 72,
    pathFileAccessError = 75,
    pathNotFound = 76,
};

// The report's text for a failure, e.g. "Illegal function call".
const char* failureText(Failure failure);

// The place in Portalix's own logic that called the failing operation:
// a hash of the source file's name and the line of the call. Both are fixed
// when the program is built, so a report names the same place every run.
struct FailureSite {
    uint16_t segment = 0;
    uint16_t offset = 0;

    static constexpr uint16_t hashName(const char* path) {
        const char* name = path;
        for (const char* p = path; *p != '\0'; ++p) {
            if (*p == '/' || *p == '\\') name = p + 1;
        }
        uint16_t hash = 0x1505;
        for (const char* p = name; *p != '\0'; ++p) {
            hash = static_cast<uint16_t>(hash * 33u ^ static_cast<uint8_t>(*p));
        }
        return hash;
    }
    static constexpr FailureSite here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return FailureSite{hashName(file), static_cast<uint16_t>(line)};
    }
};

// Receives every failure; its fail never returns.
class FailureHandler {
public:
    [[noreturn]] virtual void fail(Failure failure, FailureSite site) = 0;

protected:
    ~FailureHandler() = default;
};

// The one handler of the run, installed by the start-up before anything can fail.
void installFailureHandler(FailureHandler* handler);

[[noreturn]] void raiseFailure(Failure failure, FailureSite site);
