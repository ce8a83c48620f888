#include "platform/posix/terminal/terminal_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/terminal/character_set_posix.h"
#include "platform/posix/terminal/key_reporting_probe.h"
#include "platform/posix/terminal/terminal_signals_posix.h"
#include "platform/posix/monotonic_clock_posix.h"
#include "platform/posix/write_fully_posix.h"

namespace {

constexpr size_t readChunk = 256;
// Few enough bytes that the keys they make always fit the decoder's queue.
constexpr size_t decodeChunk = 8;

bool tooSmall(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
    // Some pseudo-terminals report no size at all; they are given the benefit of the doubt.
    if (size.ws_col == 0 && size.ws_row == 0) return false;
    return size.ws_col < Screen::columns || size.ws_row < Screen::rows;
}

// Where the cursor goes when the run is cut short: below the grid, so
// that the shell's prompt does not land in the middle of a screen.
std::string restoreBelowGrid(const TerminalCodes& codes) {
    return codes.cursorTo[Screen::rows - 1][0] + "\r\n" + codes.plainColors + codes.givenBackCursor();
}

// The Linux console would show the last byte of DECRQM's query, which it
// does not parse.
bool isLinuxConsole() {
    const char* type = std::getenv("TERM");
    return type != nullptr && std::strncmp(type, "linux", 5) == 0;
}

void switchMode(std::string& out, bool was, bool now, const char* on, const char* off) {
    if (was != now) out += now ? on : off;
}

} // namespace

PosixTerminal::~PosixTerminal() {
    if (fd_ >= 0) close(fd_);
}

TerminalOpening PosixTerminal::open(const char* path, const char* codeset) {
    fd_ = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return TerminalOpening::noTerminal;
    if (tcgetattr(fd_, &original_) != 0) return TerminalOpening::noTerminal;
    if (tooSmall(fd_)) return TerminalOpening::tooSmall;
    codes_ = std::make_unique<TerminalCodes>(terminalCodes(nullptr));
    if (!codes_->placesCursor) return TerminalOpening::cannotPlaceCursor;
    characterSet_ = codeset != nullptr ? codeset : localeCharacterSet();
    TerminalCharacters characters = terminalCharacters(characterSet_.c_str());
    for (int code = 0; code < 256; ++code) codes_->glyph[code] = std::move(characters.glyph[code]);
    typed_ = characters.typed;
    decoder_ = KeyDecoder{typed_};
    return TerminalOpening::opened;
}

bool PosixTerminal::takeOver() {
    builder_ = std::make_unique<FrameBuilder>(*codes_);
    raw_ = original_;
    cfmakeraw(&raw_);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    const SignalHandover handover{fd_, original_, raw_, restoreBelowGrid(*codes_), trace_};
    if (!terminal_signals::install(handover)) return false;
    enterRawMode();
    taken_ = true;
    holdingStart_ = true;
    updateInputModes();
    askKeyReporting();
    holdingStart_ = false;
    return true;
}

// Keys typed before the start stay in the input: they are typed ahead.
void PosixTerminal::enterRawMode() { tcsetattr(fd_, TCSANOW, &raw_); }

// The question goes out with the first frame, right before it, and its
// answer is taken out of the input whenever it comes, so the first screen
// does not wait for the terminal's round trip, and a slow answer still
// turns the reporting on.
void PosixTerminal::askKeyReporting() {
    std::string query = key_reporting::flagsQuery;
    if (!isLinuxConsole()) query += key_reporting::metaEscapeQuery;
    writeAll(query + key_reporting::attributesQuery);
    asked_ = true;
    asked_ms_ = monotonicMs();
}

bool PosixTerminal::awaitingAnswer(int64_t now_ms) const {
    if (!asked_ || answers_.complete()) return false;
    return answers_.holding() || now_ms < asked_ms_ + answerListen_ms;
}

// Bytes from the terminal: the answer's go to the filter while it is
// awaited, the rest are typed keys. whole: the read took all there was.
void PosixTerminal::takeBytes(const uint8_t* bytes, size_t count, bool whole) {
    const int64_t now_ms = monotonicMs();
    lastByte_ms_ = now_ms;
    if (!awaitingAnswer(now_ms)) {
        keepUnread(bytes, count, whole);
        return;
    }
    answerKeys_.clear();
    answers_.feed(bytes, count, now_ms, answerKeys_);
    keepUnread(answerKeys_.data(), answerKeys_.size(), whole);
    takeAnswers();
}

// A lone Esc the filter held is a key once its wait is over; true when
// it went on to the decoder.
bool PosixTerminal::expireAnswers(int64_t now_ms) {
    if (!answers_.holding()) return false;
    answerKeys_.clear();
    answers_.expire(now_ms, answerKeys_);
    keepUnread(answerKeys_.data(), answerKeys_.size(), true);
    return !answerKeys_.empty();
}

void PosixTerminal::keepUnread(const uint8_t* bytes, size_t count, bool whole) {
    if (count == 0) return;
    unread_.insert(unread_.end(), bytes, bytes + count);
    unreadReads_.push_back(Read{count, whole});
}

// What the answers tell turns the modes on, however late they come.
void PosixTerminal::takeAnswers() {
    const bool keyReporting = answers_.keyReporting();
    const bool metaEscape = answers_.metaEscape() == key_reporting::ModeState::reset;
    if (keyReporting == keyReportingAvailable_ && metaEscape == metaEscapeAvailable_) return;
    keyReportingAvailable_ = keyReporting;
    metaEscapeAvailable_ = metaEscape;
    updateInputModes();
}

// Before a command reads the terminal itself, and at the end, the answer
// must not be left to come: it would reach the command or the shell.
void PosixTerminal::settleAnswer() {
    sendStart();
    for (;;) {
        const int64_t now_ms = monotonicMs();
        expireAnswers(now_ms);
        if (!awaitingAnswer(now_ms)) return;
        int64_t until_ms = asked_ms_ + answerSettle_ms;
        if (answers_.holding() && answers_.holdDeadline_ms() > until_ms) until_ms = answers_.holdDeadline_ms();
        if (now_ms >= until_ms) return;
        pollfd input{fd_, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(until_ms - now_ms));
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        uint8_t chunk[readChunk];
        const ssize_t n = read(fd_, chunk, sizeof chunk);
        traceRead(chunk, n);
        if (n <= 0) return;
        takeBytes(chunk, static_cast<size_t>(n), static_cast<size_t>(n) < sizeof chunk);
    }
}

// The modes Portalix wants now, switched where they differ from what the
// terminal has, and handed to the signal handlers for a stop or an end.
void PosixTerminal::updateInputModes() {
    const bool reading = taken_ && !inputModesSuspended_;
    InputModes wanted;
    wanted.keypad = reading && !codes_->keypadOn.empty();
    wanted.metaEscape = reading && metaEscapeAvailable_;
    wanted.keyReporting = reading && keyReportingAvailable_;
    const std::string change = switchModes(modes_, wanted);
    modes_ = wanted;
    if (!change.empty()) writeAll(change);
    terminal_signals::setInputModes(switchModes(wanted, InputModes{}), switchModes(InputModes{}, wanted));
}

std::string PosixTerminal::switchModes(const InputModes& from, const InputModes& to) const {
    std::string out;
    switchMode(out, from.keypad, to.keypad, codes_->keypadOn.c_str(), codes_->keypadOff.c_str());
    switchMode(out, from.metaEscape, to.metaEscape, key_reporting::metaEscapeOn, key_reporting::metaEscapeOff);
    switchMode(out, from.keyReporting, to.keyReporting, key_reporting::enable, key_reporting::disable);
    return out;
}

void PosixTerminal::suspendKeyReporting() {
    settleAnswer();
    inputModesSuspended_ = true;
    updateInputModes();
}

void PosixTerminal::resumeKeyReporting() {
    inputModesSuspended_ = false;
    updateInputModes();
}

void PosixTerminal::giveBack(Position cursor) {
    if (!taken_) return;
    settleAnswer(); // or the answer would reach the shell
    terminal_signals::disarm();
    taken_ = false;
    updateInputModes();
    const uint8_t row = cursor.row < 1 ? 1 : cursor.row > Screen::rows ? Screen::rows : cursor.row;
    const uint8_t column = cursor.column < 1 ? 1 : cursor.column > Screen::columns ? Screen::columns : cursor.column;
    writeAll(codes_->cursorTo[row - 1][column - 1] + codes_->plainColors + codes_->givenBackCursor());
    tcsetattr(fd_, TCSADRAIN, &original_);
}

void PosixTerminal::present(const Screen& screen, CursorView cursor) {
    if (terminal_signals::takeRedraw()) builder_->invalidate();
    builder_->setTerminalSize(terminalSize(fd_));
    keepScrolledRows(screen);
    builder_->build(screen, cursor, frame_);
    writeAll(frame_);
    lastScreen_ = screen;
    lastCursor_ = cursor;
    presented_ = true;
}

// The rows of the last frame that the screen's own scrolling moved off
// its top since go to the scrollback, as the command's rows do; rows that
// came and went between two frames were never shown and are not kept.
void PosixTerminal::keepScrolledRows(const Screen& screen) {
    const uint16_t scrolled = static_cast<uint16_t>(screen.scrolledOff() - scrolledOffShown_);
    scrolledOffShown_ = screen.scrolledOff();
    if (!presented_ || scrolled == 0) return;
    const int count = scrolled < Screen::viewportRows ? scrolled : Screen::viewportRows;
    GridRow rows[Screen::viewportRows];
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < Screen::columns; ++column) {
            rows[row].cells[column] =
                lastScreen_.cell(static_cast<uint8_t>(row + 1), static_cast<uint8_t>(column + 1));
        }
    }
    builder_->scrollOff(rows, static_cast<size_t>(count), frame_);
    writeAll(frame_);
}

void PosixTerminal::beep() { writeAll(codes_->bell); }

void PosixTerminal::scrollOff(const GridRow* rows, size_t count) {
    if (terminal_signals::takeRedraw()) builder_->invalidate();
    builder_->setTerminalSize(terminalSize(fd_));
    builder_->scrollOff(rows, count, frame_);
    writeAll(frame_);
}

int PosixTerminal::wakeFd() const { return terminal_signals::wakeFd(); }

bool PosixTerminal::takeWake() {
    if (!terminal_signals::takeRedraw()) return false;
    builder_->invalidate();
    return true;
}

// The core may sit in a key wait for a long time; a resized or resumed
// terminal must not stay blank or garbled until then.
void PosixTerminal::redrawAfterWake() {
    if (takeWake() && presented_) present(lastScreen_, lastCursor_);
}

bool PosixTerminal::nextEvent(KeyEvent& event, int32_t timeout_ms) {
    sendStart();
    const int64_t start_ms = monotonicMs();
    for (;;) {
        if (decoder_.next(event)) return true;
        if (feedDecoder()) continue;
        const int64_t now_ms = monotonicMs();
        if (expireAnswers(now_ms)) continue;
        if (escapeTimedOut(now_ms)) {
            decoder_.timeout();
            continue;
        }
        int32_t remaining_ms = forever;
        if (timeout_ms != forever) {
            const int64_t left_ms = start_ms + timeout_ms - now_ms;
            remaining_ms = left_ms > 0 ? static_cast<int32_t>(left_ms) : 0;
        }
        if (!waitForInput(pollTimeout(remaining_ms, now_ms)) && remaining_ms == 0) return false;
    }
}

bool PosixTerminal::escapeTimedOut(int64_t now_ms) const {
    return decoder_.pending() && now_ms - lastByte_ms_ >= KeyDecoder::escTimeout_ms;
}

// A held Esc or half a sequence is decided after escTimeout_ms of quiet,
// and half an answer is dropped at its limit.
int32_t PosixTerminal::pollTimeout(int32_t remaining_ms, int64_t now_ms) const {
    int64_t wait_ms = remaining_ms == forever ? INT32_MAX : remaining_ms;
    if (decoder_.pending()) {
        const int64_t quiet_ms = KeyDecoder::escTimeout_ms - (now_ms - lastByte_ms_);
        wait_ms = std::min(wait_ms, std::max<int64_t>(quiet_ms, 0));
    }
    if (answers_.holding()) wait_ms = std::min(wait_ms, std::max<int64_t>(answers_.holdDeadline_ms() - now_ms, 0));
    return wait_ms == INT32_MAX ? forever : static_cast<int32_t>(wait_ms);
}

// True when bytes came in.
bool PosixTerminal::waitForInput(int32_t timeout_ms) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0) return false; // a signal or the time
    if ((fds[1].revents & POLLIN) != 0) redrawAfterWake();
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
    return readInput();
}

bool PosixTerminal::readInput() {
    uint8_t bytes[readChunk];
    const ssize_t n = read(fd_, bytes, sizeof bytes);
    traceRead(bytes, n);
    if (n > 0) {
        takeBytes(bytes, static_cast<size_t>(n), static_cast<size_t>(n) < sizeof bytes);
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    // The terminal is gone (hung up): end as the hang-up signal would.
    raise(SIGHUP);
    return false;
}

// A few bytes of the oldest read, and where that read ended.
bool PosixTerminal::feedDecoder() {
    if (unread_.empty()) return false;
    Read& read = unreadReads_.front();
    uint8_t bytes[decodeChunk];
    size_t count = 0;
    while (count < decodeChunk && count < read.count) {
        bytes[count++] = unread_.front();
        unread_.pop_front();
    }
    decoder_.feed(bytes, count);
    read.count -= count;
    if (read.count == 0) {
        if (read.whole) decoder_.endOfRead();
        unreadReads_.pop_front();
    }
    return true;
}

void PosixTerminal::discardTyped() {
    settleAnswer(); // the answer is not typed keys
    tcflush(fd_, TCIFLUSH);
    unread_.clear();
    unreadReads_.clear();
    decoder_ = KeyDecoder{typed_};
}

// What the start sends (the input modes, the question) waits for the
// first frame and goes out with it, or before the first wait for a key:
// one write, as a program that only drew its screen would make.
void PosixTerminal::writeAll(const std::string& bytes) {
    if (!holdingStart_ && startBytes_.empty()) {
        send(bytes);
        return;
    }
    startBytes_ += bytes;
    if (!holdingStart_) sendStart();
}

void PosixTerminal::sendStart() {
    if (startBytes_.empty()) return;
    send(startBytes_);
    startBytes_ = std::string();
    asked_ms_ = monotonicMs(); // the answer's times count from here
}

void PosixTerminal::send(const std::string& bytes) const {
    const WriteResult written = writeFully(fd_, bytes.data(), bytes.size());
    if (trace_ != nullptr) trace_->note(TraceDirection::toTerminal, bytes.data(), written.written);
}

void PosixTerminal::traceRead(const uint8_t* bytes, ssize_t count) const {
    if (trace_ != nullptr && count > 0) trace_->note(TraceDirection::fromTerminal, bytes, static_cast<size_t>(count));
}
