/*
 * Scans the whole buffer for replies and records which kinds occur, keeping no state between
 * calls.
 */
#include "platform/posix/terminal/key_reporting_probe_posix.h"

namespace key_reporting {

namespace {

bool isParameter(uint8_t byte) { return (byte >= '0' && byte <= '9') || byte == ';'; }

} // namespace

// Only replies of the form ESC [ ? digits-and-semicolons final count.
Answer readAnswer(const uint8_t* bytes, size_t count) {
    Answer answer;
    for (size_t i = 0; i + 3 < count; ++i) {
        if (bytes[i] != 0x1B || bytes[i + 1] != '[' || bytes[i + 2] != '?') continue;
        size_t end = i + 3;
        while (end < count && isParameter(bytes[end])) ++end;
        // Only parameters are left, so no further reply can follow; a reply cut off here counts
        // once a call passes it whole.
        if (end == count) break;
        if (bytes[end] == 'u') answer.keyReporting = true;
        if (bytes[end] == 'c') answer.complete = true;
    }
    return answer;
}

} // namespace key_reporting
