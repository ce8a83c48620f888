// The user's terminal as Portalix's display and keyboard: /dev/tty in raw
// mode, so that the screen shows there even when standard output goes to
// a file; the 80x25 grid in its top-left corner, drawn with only the cells
// that changed; the keys decoded from what the terminal sends.
//
// No alternate screen is used: when the run ends, its last screen stays
// and the shell's prompt follows at the print position.
//
// While Portalix reads keys, the keypad is in its application mode (the
// entry's smkx), xterm's Alt sends Esc and the key (metaSendsEscape, where
// the terminal answers for the mode) and the enhanced key reporting is on
// where the terminal has it; each is set back as it was at every end and
// for a command. Text goes out and is read in the locale's character set.
//
// A modifier key going down alone can only be seen where the terminal
// speaks kitty's keyboard protocol (kitty, foot, WezTerm, ...); elsewhere
// (xterm, tmux, the Linux console) such a key sends nothing, so it cannot
// end a waitKey there.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/services.h"
#include "platform/posix/terminal/frame_builder.h"
#include "platform/posix/terminal/key_decoder.h"
#include "platform/posix/terminal/key_reporting_probe.h"
#include "platform/posix/terminal/scrollback.h"
#include "platform/posix/terminal/terminal_codes_posix.h"
#include "platform/posix/terminal/terminal_trace_posix.h"

enum class TerminalOpening : uint8_t { opened, noTerminal, tooSmall, cannotPlaceCursor };

class PosixTerminal final : public Display, public KeySource, public Scrollback {
public:
    // The key-reporting answer counts whenever it comes; but a command's
    // start and the end wait for it only this long after the question (a
    // cold terminal has been seen to take a quarter of that), and it is
    // looked for in the input only for answerListen_ms.
    static constexpr int answerSettle_ms = 1000;
    static constexpr int answerListen_ms = 5000;

    PosixTerminal() = default;
    // Every byte read and written goes to the trace, where it is on.
    explicit PosixTerminal(const TerminalTrace* trace) : trace_(trace) {}
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;
    ~PosixTerminal();

    // Opens the controlling terminal (or another one, for tests) and checks
    // its size and that its type can place the cursor; nothing on it changes.
    // The character set is the locale's unless one is named.
    TerminalOpening open(const char* path = "/dev/tty", const char* codeset = nullptr);
    // The set the terminal's text is in, as iconv names it ("UTF-8", the
    // C locale's "ANSI_X3.4-1968", "ISO-8859-1", ...); known once open.
    const std::string& characterSet() const { return characterSet_; }
    // Raw mode, the handlers that give the terminal back on every way out,
    // the key reporting where the terminal has it. The first frame clears it.
    bool takeOver();
    // The terminal as it was found, its cursor at the given cell of the grid.
    void giveBack(Position cursor);

    void present(const Screen& screen, CursorView cursor) override;
    void beep() override;
    void scrollOff(const GridRow* rows, size_t count) override;
    bool nextEvent(KeyEvent& event, int32_t timeout_ms) override;
    void discardTyped() override;

    // For the command runner, which reads the user's key bytes itself
    // while a command runs.
    int fd() const { return fd_; }
    // Readable after a resize or a return from a stop; then call takeWake.
    int wakeFd() const;
    // Empties the wake-up; true when the next present will redraw everything.
    bool takeWake();
    // A command must get keys in the plain encoding it knows: the keypad's
    // mode, xterm's metaSendsEscape and the enhanced key reporting are as
    // the user had them between these two.
    void suspendKeyReporting();
    void resumeKeyReporting();

private:
    struct InputModes {
        bool keypad = false;
        bool metaEscape = false;
        bool keyReporting = false;
    };

    void enterRawMode();
    void askKeyReporting();
    bool awaitingAnswer(int64_t now_ms) const;
    void settleAnswer();
    void takeBytes(const uint8_t* bytes, size_t count, bool whole);
    void keepUnread(const uint8_t* bytes, size_t count, bool whole);
    bool expireAnswers(int64_t now_ms);
    void takeAnswers();
    void updateInputModes();
    std::string switchModes(const InputModes& from, const InputModes& to) const;
    bool waitForInput(int32_t timeout_ms);
    bool readInput();
    bool feedDecoder();
    int32_t pollTimeout(int32_t remaining_ms, int64_t now_ms) const;
    bool escapeTimedOut(int64_t now_ms) const;
    void redrawAfterWake();
    void keepScrolledRows(const Screen& screen);
    void writeAll(const std::string& bytes);
    void sendStart();
    void send(const std::string& bytes) const;
    void traceRead(const uint8_t* bytes, ssize_t count) const;

    const TerminalTrace* trace_ = nullptr;
    int fd_ = -1;
    std::string characterSet_;
    termios original_{};
    termios raw_{};
    bool taken_ = false;
    bool holdingStart_ = false;
    std::string startBytes_;
    std::unique_ptr<TerminalCodes> codes_;
    std::unique_ptr<FrameBuilder> builder_;
    std::string frame_;
    Screen lastScreen_{};
    CursorView lastCursor_{};
    bool presented_ = false;
    // Rows scrolled off the last screen presented, before it was shown.
    uint16_t scrolledOffShown_ = 0;
    KeyDecoder decoder_{};
    TypedCharacters typed_{};
    // Bytes read and not yet decoded: the decoder holds only a few dozen
    // keys, so a long paste goes to it a little at a time. unreadReads_
    // says how many of them each read brought, and whether it took all the
    // terminal had sent (a full read may have more right behind it).
    std::deque<uint8_t> unread_;
    struct Read {
        size_t count = 0;
        bool whole = false;
    };
    std::deque<Read> unreadReads_;
    int64_t lastByte_ms_ = 0;
    key_reporting::AnswerFilter answers_{};
    std::vector<uint8_t> answerKeys_;
    bool asked_ = false;
    int64_t asked_ms_ = 0;
    bool keyReportingAvailable_ = false;
    bool metaEscapeAvailable_ = false; // known, and reset by the user
    bool inputModesSuspended_ = false;
    InputModes modes_{}; // as they are on the terminal now
};
