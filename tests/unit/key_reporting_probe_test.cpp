// Taking the terminal's answers to the start-up question out of the input:
// the answers real terminals give, split over reads anywhere, and the keys
// typed among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/terminal/key_reporting_probe.h"

namespace {

using key_reporting::AnswerFilter;
using key_reporting::ModeState;

struct Piece {
    int64_t at_ms;
    std::string bytes;
};

struct Outcome {
    std::string keys;
    bool keyReporting = false;
    bool complete = false;
    ModeState metaEscape = ModeState::unknown;
};

// The pieces fed as reads at their times, and what the filter made of them
// once everything held had had its time.
Outcome filtered(const std::vector<Piece>& pieces, int64_t end_ms = -1) {
    AnswerFilter filter;
    std::vector<uint8_t> keys;
    for (const Piece& piece : pieces) {
        filter.expire(piece.at_ms, keys);
        filter.feed(reinterpret_cast<const uint8_t*>(piece.bytes.data()), piece.bytes.size(), piece.at_ms, keys);
    }
    if (end_ms >= 0) filter.expire(end_ms, keys);
    return Outcome{std::string(keys.begin(), keys.end()), filter.keyReporting(), filter.complete(),
                   filter.metaEscape()};
}

void expectOutcome(const Outcome& got, const Outcome& want, const std::string& what) {
    EXPECT_EQ(got.keys, want.keys) << what;
    EXPECT_EQ(got.keyReporting, want.keyReporting) << what;
    EXPECT_EQ(got.complete, want.complete) << what;
    EXPECT_EQ(got.metaEscape, want.metaEscape) << what;
}

// What each terminal sends back for the question (kitty's flags query,
// DECRQM for mode 1036, the device attributes request), as they answer
// in their default set-up; a terminal that does not know a query says
// nothing to it.
struct TerminalAnswer {
    const char* terminal;
    const char* answer;
    bool keyReporting;
    ModeState metaEscape;
};
const TerminalAnswer terminalAnswers[] = {
    {"xterm", "\x1b[?1036;2$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false, ModeState::reset},
    {"st", "\x1b[?6c", false, ModeState::unknown},
    {"urxvt", "\x1b[?1;2c", false, ModeState::unknown},
    {"alacritty", "\x1b[?0u\x1b[?1036;0$y\x1b[?6c", true, ModeState::unknown},
    {"kitty", "\x1b[?0u\x1b[?1036;0$y\x1b[?62;c", true, ModeState::unknown},
    {"konsole", "\x1b[?62;22c", false, ModeState::unknown},
    {"gnome-terminal (VTE 0.84)", "\x1b[?1036;3$y\x1b[?61;1;21;22;28c", false, ModeState::alwaysSet},
    {"xfce4-terminal (VTE 0.70)", "\x1b[?1036;3$y\x1b[?65;1;9c", false, ModeState::alwaysSet},
    {"mlterm", "\x1b[?63;1;2;3;4;7;29c", false, ModeState::unknown},
    {"zutty", "\x1b[?64;1;9;15;21;22c", false, ModeState::unknown},
};

// Keys typed before the answer stay keys, in order; once the device
// attributes are in, what follows is keys at once, a lone Esc too.
TEST(KeyReportingProbe, RealAnswersSplitAtEveryByteLeaveOnlyTheKeys) {
    for (const TerminalAnswer& t : terminalAnswers) {
        const std::string answer = t.answer;
        const Outcome want{"a\x1b[Ax\x1b", t.keyReporting, true, t.metaEscape};
        for (size_t cut = 0; cut <= answer.size(); ++cut) {
            const Outcome got =
                filtered({{0, "a\x1b[A"}, {10, answer.substr(0, cut)}, {20, answer.substr(cut)}, {30, "x\x1b"}});
            expectOutcome(got, want, std::string(t.terminal) + ", cut after byte " + std::to_string(cut));
        }
        std::vector<Piece> bytes{{0, "a\x1b[A"}};
        for (size_t i = 0; i < answer.size(); ++i)
            bytes.push_back({static_cast<int64_t>(i + 1), answer.substr(i, 1)});
        bytes.push_back({static_cast<int64_t>(answer.size() + 1), "x\x1b"});
        expectOutcome(filtered(bytes), want, std::string(t.terminal) + ", a byte a read");
    }
}

// Each case: pieces of input with the time they came, the time everything
// held is looked at last (-1: not), then what the filter left as typed
// keys and what it learnt.
TEST(KeyReportingProbe, TellsAnswersFromKeysByTheirGrammar) {
    struct Case {
        std::vector<Piece> pieces;
        int64_t end_ms;
        Outcome outcome;
    };
    constexpr ModeState reset = ModeState::reset;
    const std::string longSequence = "\x1b[?" + std::string(AnswerFilter::longestAnswer, '1') + "c";
    const Case cases[] = {
        {{}, -1, {"", false, false}},
        {{{0, "ab\x1b[A\x1b[?1u"}}, -1, {"ab\x1b[A", true, false}}, // keys first, the rest not yet in
        {{{0, "\x1b"}, {120, "[?62;22c"}}, -1, {"", false, true}},  // split after ESC, within the Esc wait
        {{{0, "\x1b[?0"}, {200, "u\x1b[?6"}, {300, "2c"}}, -1, {"", true, true}},
        {{{0, "\x1b[12;1R\x1b[97u\x1b[1;5P"}}, -1, {"\x1b[12;1R\x1b[97u\x1b[1;5P", false, false}}, // no marker
        {{{0, "\x1b\x1b[?62c"}}, -1, {"\x1b", false, true}},         // Esc typed, then the answer
        {{{0, "\x1b[?62c\x1b[?1u"}}, -1, {"\x1b[?1u", false, true}}, // after the answer, all is keys
        {{{0, "\x1b[?6"}, {1000, "2c"}}, -1, {"2c", false, false}},  // held too long: dropped
        {{{0, "\x1b[?1;2$y\x1b[>1;95;0c"}}, -1, {"", false, false}}, // answers to others' questions
        {{{0, "\x1b[?1036;2"}, {50, "$"}, {90, "y\x1b[?62c"}}, -1, {"", false, true, reset}},
        {{{0, "\x1bP>|xterm(390)\x1b\\\x1b]11;rgb:0/0/0\x07q"}}, -1, {"q", false, false}}, // strings
        {{{0, "\x1bOA\x1bx\x1b[?1\x1b"}}, -1, {"\x1bOA\x1bx\x1b[?1", false, false}},       // keys at once
        {{{0, longSequence}}, -1, {longSequence, false, false}},                           // too long for one
        // A lone Esc during the wait for the answer is a key after the Esc wait.
        {{{1500, "\x1b"}}, 1500 + AnswerFilter::loneEscWait_ms - 1, {"", false, false}},
        {{{1500, "\x1b"}}, 1500 + AnswerFilter::loneEscWait_ms, {"\x1b", false, false}},
        {{{1500, "\x1b"}, {1500 + AnswerFilter::loneEscWait_ms, "4"}},
         -1,
         {"\x1b"
          "4",
          false, false}},
    };
    for (const Case& c : cases) {
        std::string all;
        for (const Piece& piece : c.pieces) all += piece.bytes;
        expectOutcome(filtered(c.pieces, c.end_ms), c.outcome, testing::PrintToString(all));
    }
}

TEST(KeyReportingProbe, HoldsForTheEscWaitOrTheHoldLimit) {
    AnswerFilter filter;
    std::vector<uint8_t> keys;
    filter.feed(reinterpret_cast<const uint8_t*>("\x1b"), 1, 1500, keys);
    EXPECT_EQ(filter.holdDeadline_ms(), 1500 + AnswerFilter::loneEscWait_ms);
    filter.feed(reinterpret_cast<const uint8_t*>("["), 1, 1510, keys);
    EXPECT_EQ(filter.holdDeadline_ms(), 1500 + AnswerFilter::holdLimit_ms);
    filter.expire(1500 + AnswerFilter::holdLimit_ms, keys);
    EXPECT_FALSE(filter.holding());
    EXPECT_TRUE(keys.empty());
}

} // namespace
