// The terminal trace: written as a user would get it, then read back as a
// reader of a report would, line by line, every byte recovered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/terminal/terminal_trace_posix.h"

namespace {

// One note as the trace holds it, put together again from its starting line and the "+" lines that
// go on with it; at_ms comes from the starting line alone.
struct Record {
    double at_ms = 0;
    char direction = 0; // '<' from the terminal, '>' to it
    std::string bytes;
};

// Undoes the escapes in one line's data: \e, \r, \n, \t, \x with exactly two hex digits, and a
// backslash before any other character for that character itself. So \x41q gives "Aq", and two
// backslashes give one.
std::string unescape(const std::string& data) {
    std::string bytes;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\\') {
            bytes += data[i];
            continue;
        }
        const char kind = data[++i];
        if (kind == 'x') {
            bytes += static_cast<char>(std::stoi(data.substr(i + 1, 2), nullptr, 16));
            // Leaves i on the second digit; the loop's own ++i then steps past it.
            i += 2;
        } else {
            bytes += kind == 'e' ? '\x1b' : kind == 'r' ? '\r' : kind == 'n' ? '\n' : kind == 't' ? '\t' : kind;
        }
    }
    return bytes;
}

// "TIME D  DATA" starts a record, "     D+ DATA" goes on with it.
std::vector<Record> readTrace(const std::string& text, int& headers) {
    std::vector<Record> records;
    std::istringstream lines(text);
    std::string line;
    headers = 0;
    while (std::getline(lines, line)) {
        for (const char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
        if (line.rfind("# Portalix terminal trace", 0) == 0) ++headers;
        if (line[0] == '#') continue;
        EXPECT_LE(line.size(), 80u) << line;
        // The first of the two marks is the direction, since only the time or blanks stand before
        // it; later ones belong to the data.
        const size_t mark = line.find_first_of("<>");
        EXPECT_NE(mark, std::string::npos) << line;
        if (mark == std::string::npos) continue;
        // Skips the mark, the "+" or blank behind it and one more blank: with the mark at 8, data
        // starts at 11.
        const std::string data = unescape(line.substr(mark + 3));
        if (line[mark + 1] == '+' && !records.empty()) {
            EXPECT_EQ(records.back().direction, line[mark]) << line;
            records.back().bytes += data;
        } else {
            records.push_back(Record{std::stod(line.substr(0, mark)), line[mark], data});
        }
    }
    return records;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TerminalTrace, EveryByteWrittenIsReadBackWithItsDirectionAndTime) {
    char path[] = "/tmp/portalix-trace-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    const std::string question = "\x1b[?u\x1b[?1036$p\x1b[c";
    {
        // The block ends this trace before the second one opens the same path.
        const TerminalTrace trace(path);
        ASSERT_TRUE(trace.on());
        trace.note(TraceDirection::toTerminal, question.data(), question.size());
        trace.note(TraceDirection::fromTerminal, everyByte.data(), everyByte.size());
        trace.note(TraceDirection::fromTerminal, "", 0); // nothing read: no line
        // At least 2 ms pass, so the 1.5 ms asked for below leaves room for rounding in the
        // written times.
        usleep(2000);
        // A backslash and a q: left unescaped in the file, they would be read back as "q" alone.
        trace.note(TraceDirection::toTerminal, "\\q", 2);
    }
    { // a second run appends
        const TerminalTrace trace(path);
        trace.note(TraceDirection::fromTerminal, "6", 1);
    }
    int headers = 0;
    const std::vector<Record> records = readTrace(fileText(path), headers);
    // Removed before the checks, so that a failing one leaves no file behind.
    unlink(path);
    EXPECT_EQ(headers, 2);
    // The question, the 256 bytes, "\q" and the second run's "6"; the empty note adds none. It
    // must hold before the records are indexed.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].direction, '>');
    EXPECT_EQ(records[0].bytes, question);
    EXPECT_EQ(records[1].direction, '<');
    EXPECT_EQ(records[1].bytes, everyByte);
    EXPECT_EQ(records[2].bytes, "\\q");
    EXPECT_GE(records[0].at_ms, 0.0);
    EXPECT_GE(records[2].at_ms - records[1].at_ms, 1.5);
    EXPECT_EQ(records[3].direction, '<');
    EXPECT_EQ(records[3].bytes, "6");
}

TEST(TerminalTrace, IsOffWithoutAFileItCanOpen) {
    // The cast gives the list one element type, which a bare nullptr beside string literals would
    // not.
    for (const char* path : {static_cast<const char*>(nullptr), "", "/nonexistent-folder/trace"}) {
        const TerminalTrace trace(path);
        EXPECT_FALSE(trace.on()) << (path != nullptr ? path : "(unset)");
        trace.note(TraceDirection::toTerminal, "x", 1);
    }
}

} // namespace
