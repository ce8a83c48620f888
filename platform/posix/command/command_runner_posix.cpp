// The command interpreter on a pseudo-terminal: the runner that starts it
// with its screen and its output reader, and the loop that carries keys to
// it and frames to the display until it ends.
#include "platform/posix/command/command_runner_posix.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/posix/command/child_process_posix.h"
#include "platform/posix/command/command_characters_posix.h"
#include "platform/posix/command/command_screen_posix.h"
#include "platform/posix/command/key_encoder.h"
#include "platform/posix/command/key_readback.h"
#include "platform/posix/command/output_reader_posix.h"
#include "platform/posix/monotonic_clock_posix.h"
#include "platform/posix/write_fully_posix.h"

namespace {

constexpr int64_t frameInterval_us = PosixCommandRunner::frameInterval_ms * 1000;
// While output floods in (a screenful or more scrolled since the last
// frame), rows scrolled off go to the scrollback this often, the first
// time this long after the start, not with every frame: each time up to
// the 1,024 newest are drawn, some forty times the bytes of a frame, and
// a terminal slow to take them held up the relay. Once the flood stops,
// and when the command has ended, the next frame sends the rest.
constexpr int64_t floodScrollbackInterval_us = 200 * 1000;
// Rows go to the scrollback this many at a time: four screenfuls, each
// drawn and scrolled off in turn.
constexpr uint32_t sentRowCount = 4 * Screen::rows;

// ------------------------------------------------------------ the session

// While the command runs: its output goes into the screen and, a frame at
// a time, onto the display; the user's keys go to it as they come.
class Session {
public:
    Session(Display& display, Scrollback* scrollback, CommandScreen& model, Child& child, OutputReader& output,
            CommandCharacters& characters, int terminalFd, int redrawFd, Screen& screen, const TerminalTrace* trace)
        : display_(display), scrollback_(scrollback), model_(model), child_(child), output_(output),
          characters_(characters), terminalFd_(terminalFd), redrawFd_(redrawFd), screen_(screen), trace_(trace),
          lastScrollback_us_(monotonicUs()) {
        model_.replyTo(child_.terminal(), &input_);
    }

    void sendKeys(const KeyPress* keys, uint16_t count);
    void awaitEcho();
    void runUntilEnd();
    void finish();
    // Once the command has ended: the keys it left unread, as the bytes
    // the terminal holds for them.
    UnreadInput keysLeft();
    // The errno of a failure that ended the session early; 0 for none.
    int failure() const { return failure_; }

private:
    void takeOutput();
    bool frameDue() const;
    int frameWait_ms() const;
    int waitTime_ms();
    void forwardKeys();
    void writeKeys(const char* bytes, size_t count);
    bool somethingToShow() const;
    void showFrame();
    void sendScrolledOff();

    Display& display_;
    Scrollback* scrollback_ = nullptr;
    CommandScreen& model_;
    Child& child_;
    OutputReader& output_;
    CommandCharacters& characters_;
    std::string decoded_; // the command's output in UTF-8, where it speaks another set
    int terminalFd_ = -1;
    int redrawFd_ = -1;
    Screen& screen_;
    const TerminalTrace* trace_ = nullptr;
    int64_t lastFrame_us_ = 0;
    int64_t lastScrollback_us_ = 0;
    uint64_t scrolledAtFrame_ = 0; // rows scrolled off when the last frame was shown
    uint64_t rowsSent_ = 0;        // of those scrolled off, the ones the scrollback has had
    bool ended_ = false;
    int failure_ = 0;
    InputRecord input_;
};

void Session::sendKeys(const KeyPress* keys, uint16_t count) {
    std::string bytes;
    for (uint16_t i = 0; i < count; ++i) appendKeyBytes(bytes, keys[i]);
    if (characters_.converts()) bytes = characters_.encodeKeys(bytes);
    writeKeys(bytes.data(), bytes.size());
}

// The terminal echoes what it is given on a work queue of its own, so
// the echo of keys typed ahead could come after the command's first
// output. The command starts once some of it is out, or after a short
// while for keys that echo nothing.
void Session::awaitEcho() {
    constexpr int64_t echoWait_us = 100 * 1000;
    const int64_t until_us = monotonicUs() + echoWait_us;
    while (!output_.hasOutput()) {
        const int64_t left_us = until_us - monotonicUs();
        if (left_us <= 0) return;
        pollfd ready{output_.signal(), POLLIN, 0};
        poll(&ready, 1, static_cast<int>((left_us + 999) / 1000));
    }
}

void Session::writeKeys(const char* bytes, size_t count) {
    input_.noteKeys(bytes, writeFully(child_.terminal(), bytes, count).written);
}

// Without a way to be told of the child's end, it is looked for this often.
constexpr int exitCheck_ms = 10;

// Until the next frame is due; -1 when there is nothing to show.
int Session::frameWait_ms() const {
    if (!somethingToShow()) return -1;
    const int64_t due_us = lastFrame_us_ + frameInterval_us - monotonicUs();
    return due_us > 0 ? static_cast<int>((due_us + 999) / 1000) : 0;
}

int Session::waitTime_ms() {
    if (output_.hasOutput()) return 0;
    const int wait_ms = child_.exitSignal() >= 0 ? -1 : exitCheck_ms;
    const int frame_ms = frameWait_ms();
    return wait_ms < 0 || (frame_ms >= 0 && frame_ms < wait_ms) ? frame_ms : wait_ms;
}

void Session::runUntilEnd() {
    while (!ended_) {
        pollfd fds[4] = {{output_.signal(), POLLIN, 0},
                         {child_.exitSignal(), POLLIN, 0},
                         {terminalFd_, POLLIN, 0},
                         {redrawFd_, POLLIN, 0}};
        if (poll(fds, 4, waitTime_ms()) < 0 && errno != EINTR) {
            failure_ = errno;
            return;
        }
        // A resumed or resized terminal is drawn again now, not when the
        // command next prints.
        if ((fds[3].revents & POLLIN) != 0) showFrame();
        if ((fds[0].revents & POLLIN) != 0) output_.clearSignal();
        takeOutput();
        if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) forwardKeys();
        if (child_.exitSignal() >= 0 ? (fds[1].revents & POLLIN) != 0 : child_.endedNow()) {
            ended_ = true;
        }
        if (frameDue()) showFrame();
    }
}

// The emulator takes the output that has come, until a frame is due, so
// that frames and keys keep their turn in a flood.
void Session::takeOutput() {
    while (const OutputReader::Piece* piece = output_.oldest()) {
        if (characters_.converts()) {
            characters_.decodeOutput(piece->bytes, piece->size, decoded_);
            model_.feed(decoded_.data(), decoded_.size());
        } else {
            model_.feed(piece->bytes, piece->size);
        }
        output_.handBack();
        if (frameDue()) return;
    }
}

bool Session::frameDue() const { return somethingToShow() && monotonicUs() - lastFrame_us_ >= frameInterval_us; }

// Changed cells or cursor, or rows scrolled off that the scrollback has
// not had yet.
bool Session::somethingToShow() const { return model_.changed() || rowsSent_ != model_.scrolledOff(); }

// The user's terminal speaks the locale's set, as the command does: its
// bytes go as they come.
void Session::forwardKeys() {
    char buffer[256];
    const ssize_t got = read(terminalFd_, buffer, sizeof buffer);
    if (got > 0) {
        if (trace_ != nullptr) trace_->note(TraceDirection::fromTerminal, buffer, static_cast<size_t>(got));
        writeKeys(buffer, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        terminalFd_ = -1; // poll skips it from now on
    }
}

void Session::showFrame() {
    const int64_t start_us = monotonicUs();
    const bool flood = model_.scrolledOff() - scrolledAtFrame_ >= Screen::rows;
    scrolledAtFrame_ = model_.scrolledOff();
    if (!flood || ended_ || start_us - lastScrollback_us_ >= floodScrollbackInterval_us) {
        sendScrolledOff();
        lastScrollback_us_ = start_us;
    }
    model_.copyInto(screen_);
    display_.present(screen_, CursorView{model_.cursorShape(), model_.cursor()});
    lastFrame_us_ = monotonicUs();
}

// The rows scrolled off since the last frame, or the newest that are kept
// where more came: the scrollback always ends with the rows right above
// the screen, each once.
void Session::sendScrolledOff() {
    const uint64_t total = model_.scrolledOff();
    uint64_t first = rowsSent_;
    if (total - first > CommandScreen::keptRowCount) first = total - CommandScreen::keptRowCount;
    rowsSent_ = total;
    if (scrollback_ == nullptr) return;
    GridRow rows[sentRowCount];
    while (first < total) {
        const uint32_t count = total - first < sentRowCount ? static_cast<uint32_t>(total - first) : sentRowCount;
        model_.rowsScrolledOff(first, count, rows);
        scrollback_->scrollOff(rows, count);
        first += count;
    }
}

// What the command wrote before it ended is still in the terminal. Its
// frames send every row the scrollback has not had. A session that
// failed can no longer carry keys or frames: the command is hung up, as
// by a terminal that closes, rather than left running unseen.
void Session::finish() {
    ended_ = true;
    if (failure_ != 0) child_.hangUp();
    output_.finishReading();
    while (!output_.finished()) {
        pollfd ready{output_.signal(), POLLIN, 0};
        if (!output_.hasOutput() && poll(&ready, 1, frameWait_ms()) < 0 && errno != EINTR) {
            if (failure_ == 0) failure_ = errno;
            break;
        }
        output_.clearSignal();
        takeOutput();
        if (frameDue()) showFrame();
    }
    child_.reap();
    if (somethingToShow()) showFrame();
}

UnreadInput Session::keysLeft() {
    UnreadInput unread = child_.takeUnreadInput();
    unread.bytes = input_.keysIn(unread.bytes, unread.enterBecameLineFeed);
    if (characters_.converts()) unread.bytes = characters_.decodeKeys(unread.bytes);
    return unread;
}

std::string folderOfRunningProgram() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

} // namespace

PosixCommandRunner::PosixCommandRunner(Display& display, int terminalFd, int redrawFd, Scrollback* scrollback,
                                       const TerminalTrace* trace, const char* codeset)
    : display_(display), terminalFd_(terminalFd), redrawFd_(redrawFd), scrollback_(scrollback), trace_(trace),
      codeset_(codeset) {}

Text PosixCommandRunner::defaultInterpreter() const {
    // Beside the program in the build tree; where the installation puts it
    // (PORTALIX_INSTALLED_INTERPRETER_FOLDER, from the build system, is
    // relative to the program's folder) once installed.
    const std::string program = folderOfRunningProgram();
    std::string path = program + "/COMMAND.COM";
    if (access(path.c_str(), F_OK) != 0) path = program + "/" PORTALIX_INSTALLED_INTERPRETER_FOLDER "/COMMAND.COM";
    return Text(reinterpret_cast<const uint8_t*>(path.data()), path.size());
}

CommandStart PosixCommandRunner::run(const Text& interpreter, const Text& tail, Screen& screen, Position& cursor,
                                     CommandKeys& keys) {
    Launch launch(interpreter, tail);
    CommandScreen model(display_, screen.attribute());
    if (!model.ready()) return CommandStart::outOfMemory;
    model.load(screen, cursor);
    Child child;
    if (const CommandStart opened = child.openTerminal(); opened != CommandStart::started) {
        return opened;
    }
    OutputReader output(child.terminal());
    if (!output.start()) return CommandStart::outOfMemory;
    CommandCharacters characters(codeset_);
    Session session(display_, scrollback_, model, child, output, characters, terminalFd_, redrawFd_, screen, trace_);
    // Typed before the command was there, they are in its terminal before
    // it starts, and echoed ahead of anything it prints or any mode it sets.
    session.sendKeys(keys.entries, keys.count);
    if (keys.count > 0) session.awaitEcho();
    const CommandStart start = child.start(launch);
    if (start != CommandStart::started) return start;
    session.runUntilEnd();
    session.finish();
    cursor = model.cursor();
    const UnreadInput left = session.keysLeft();
    decodeUnreadKeys(reinterpret_cast<const uint8_t*>(left.bytes.data()), left.bytes.size(), left.enterBecameLineFeed,
                     keys);
    return session.failure() == 0 ? CommandStart::started : commandFailure(session.failure());
}
