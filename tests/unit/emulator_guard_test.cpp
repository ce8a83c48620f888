// What of a command's output reaches libvterm, and what the guard takes
// itself: each stream fed whole and a byte at a time, the sink writing
// down the emulator's bytes and, in brackets, the repeats, alignment
// patterns and answers it is handed.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/command/emulator_guard.h"

namespace {

// Runs byte streams through EmulatorGuard and compares what comes out with a written record. The
// sink joins plain bytes and the bracketed marks in one string, so a test checks the order of the
// guard's calls as well as their content. Pieces handed to emulate() join without a seam, which
// lets one expected string serve both the whole feed and the feed byte by byte. Each test is a
// table of cases handed to expectReaching(), which builds a fresh guard and sink for each pass, so
// no parser state leaks from one case into the next.
class RecordingSink final : public EmulatorSink {
public:
    void emulate(const char* bytes, size_t count) override { record.append(bytes, count); }
    void repeat(uint32_t count) override { record += "<REP " + std::to_string(count) + ">"; }
    void align(const char* finalByte) override { record += std::string("<ALIGN ") + *finalByte + ">"; }
    void answer(const char* bytes, size_t count) override { record += "<ANSWER " + std::string(bytes, count) + ">"; }
    std::string record;
};

// Numbers the parameters from 1, so parameters(3) is "1;2;3"; since each differs, a failing record
// shows which ones were kept.
std::string parameters(int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += (i > 1 ? ";" : "") + std::to_string(i);
    return out;
}

// The strings are built from plain literals, so a NUL in one would end it there; a case that needs
// one must give its length.
struct Case {
    const char* name;
    std::string bytes;
    std::string reaching;
};

void expectReaching(const Case& c) {
    for (const bool byByte : {false, true}) {
        EmulatorGuard guard;
        RecordingSink sink;
        // For an empty stream the step is 0, but the loop below never starts, so it cannot hang.
        const size_t step = byByte ? 1 : c.bytes.size();
        for (size_t at = 0; at < c.bytes.size(); at += step) guard.feed(c.bytes.data() + at, step, sink);
        EXPECT_EQ(sink.record, c.reaching) << c.name << (byByte ? ", byte by byte" : "");
    }
}

TEST(EmulatorGuard, KeepsEverySixteenParametersAndLeavesOutTheRest) {
    const std::string sixteen = "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;7m";
    std::string colons;
    // Twenty times "1:" plus the empty value before the H; the expected record keeps fifteen pairs
    // (30 characters) and one more 1, sixteen values in all.
    for (int i = 0; i < 20; ++i) colons += "1:";
    const Case cases[] = {
        {"text", "abc\r\n", "abc\r\n"},
        {"a few parameters", "\x1b[1;31;44mx", "\x1b[1;31;44mx"},
        {"sixteen, the last one reversing", sixteen + "x", sixteen + "x"},
        {"sixteen numbered", "\x1b[" + parameters(16) + "H", "\x1b[" + parameters(16) + "H"},
        {"forty numbered", "\x1b[" + parameters(40) + "m", "\x1b[" + parameters(16) + "m"},
        {"twenty semicolons", "\x1b[" + std::string(20, ';') + "mx;;", "\x1b[" + std::string(15, ';') + "mx;;"},
        {"twenty sub-parameters", "\x1b[" + colons + "H", "\x1b[" + colons.substr(0, 30) + "1H"},
        {"a second sequence counts afresh", "\x1b[" + parameters(20) + "m\x1b[" + parameters(16) + "m",
         "\x1b[" + parameters(16) + "m\x1b[" + parameters(16) + "m"},
        {"a cancel ends the sequence", "\x1b[;;\x18" + std::string(20, ';'), "\x1b[;;\x18" + std::string(20, ';')},
        {"a control inside does not", "\x1b[" + parameters(10) + "\r;" + parameters(10) + "m",
         "\x1b[" + parameters(10) + "\r;" + parameters(6) + "m"},
    };
    for (const Case& c : cases) expectReaching(c);
}

TEST(EmulatorGuard, TakesEveryRepeatAndClosesLibvtermsOwnUnharmed) {
    // A repeat's final b becomes y, so the sequence already begun in the emulator is closed before
    // the repeat is handed over. A count that is absent or 0 repeats once, a huge one stops at
    // 9999, and only the first parameter counts. The literal with \xcc is split before the 8
    // because a hex escape swallows all hex digits that follow it.
    const Case cases[] = {
        {"a repeat", "x\x1b[3b", "x\x1b[3y<REP 3>"},
        {"no count", "\x1b[b", "\x1b[y<REP 1>"},
        {"a count of zero", "\x1b[0b", "\x1b[0y<REP 1>"},
        {"a huge count", "\x1b[99999999999999999999;5b", "\x1b[99999999999999999999;5y<REP 9999>"},
        {"a control inside", "\x1b[3\rb", "\x1b[3\ry<REP 3>"},
        {"after a string that an escape cut off", "\x1b]0;t\x1b[2b", "\x1b]0;t\x1b[2y<REP 2>"},
        {"with a leader, not a repeat", "\x1b[?3b", "\x1b[?3b"},
        {"with an intermediate, not a repeat", "\x1b[3 b", "\x1b[3 b"},
        {"an invalid sequence, then the letter b", "\x1b[3?b", "\x1b[3?b"},
        {"a b inside a title", "\x1b]0;\x1b\\b\x07", "\x1b]0;\x1b\\b\x07"},
        {"the alignment pattern", "\x1b#8x", "\x1b#<ALIGN 8>x"},
        {"another escape ending in 8", "\x1b(8\x1b##8\x1b(#8", "\x1b(8\x1b##8\x1b(#8"},
        {"bytes beyond ASCII inside the escape",
         "\x1b#\xcc"
         "8\x1b\xcc\x81[2b",
         "\x1b#\xcc<ALIGN 8>\x1b\xcc\x81[2y<REP 2>"},
        {"intermediates before the [", "\x1b([2b", "\x1b([2y<REP 2>"},
    };
    for (const Case& c : cases) expectReaching(c);
}

// libvterm gets no DCS text, of which it would take any piece for a
// request; the requests it knows come to it whole after the string.
TEST(EmulatorGuard, AnswersTheSettingsRequestsLibvtermDoesNotKnow) {
    const std::string unknown = "<ANSWER \x1bP0$r\x1b\\>";
    const std::string ended = "\x1bP\x1b\\";
    const Case cases[] = {
        {"the pen", "\x1bP$qm\x1b\\", ended + "\x1bP$qm\x1b\\"},
        {"the scroll region, ended by BEL", "\x1bP$qr\x07", "\x1bP\x07\x1bP$qr\x1b\\"},
        {"the cursor's shape", "\x1bP$q q\x1b\\", ended + "\x1bP$q q\x1b\\"},
        {"the protection", "\x1bP$q\"q\x1b\\", ended + "\x1bP$q\"q\x1b\\"},
        {"the conformance level", "\x1bP$q\"p\x1b\\x", ended + unknown + "x"},
        {"nothing asked", "\x1bP$q\x1b\\", ended + unknown},
        {"ended by BEL", "\x1bP$qz\x07", "\x1bP\x07" + unknown},
        {"a line feed inside acts at once", "\x1bP$q\nm\x1b\\", "\x1bP\n\x1b\\\x1bP$qm\x1b\\"},
        {"a longer one", "\x1bP$qabcd\x1b\\", ended + unknown},
        {"cancelled", "\x1bP$qm\x18m", "\x1bP\x18m"},
        {"cut off by a sequence", "\x1bP$qm\x1b[2b", "\x1bP\x1b[2y<REP 2>"},
        {"another string", "\x1bP1$qm\x1b\\", ended},
        {"behind intermediates and bytes beyond ASCII", "\x1b-\xccP$q?J\x07", "\x1b-\xccP\x07" + unknown},
        {"what looks like one inside another", "\x1bPab$qm\x13$qm\x07", "\x1bP\x13\x07"},
    };
    for (const Case& c : cases) expectReaching(c);
}

} // namespace
