// The command interpreter on a pseudo-terminal: starting it in a session
// of its own, the terminal emulator that turns its output into our cells,
// and the loop that carries keys to it and frames to the display until it
// ends.
#include "platform/posix/command_runner_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/cp437.h"

extern char** environ;

namespace {

// ---------------------------------------------------------------- colours

// ANSI counts red before blue and yellow before cyan, the PC the other way
// round; swapping bits 0 and 2 converts either way.
constexpr uint8_t swappedOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t swapColourOrder(uint8_t colour) {
    return static_cast<uint8_t>((colour & 8) | swappedOrder[colour & 7]);
}

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The 16 colours of the PC text mode, for colours given as RGB or from
// the 256-colour cube, which have to be shown as the nearest of them.
constexpr Rgb pcPalette[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
    {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
    {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
};

uint8_t nearestPcColour(Rgb rgb) {
    uint8_t best = 0;
    int bestDistance = INT_MAX;
    for (uint8_t colour = 0; colour < 16; ++colour) {
        const Rgb& p = pcPalette[colour];
        const int dr = p.red - rgb.red, dg = p.green - rgb.green, db = p.blue - rgb.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = colour;
        }
    }
    return best;
}

// A cell colour as a PC colour number; the terminal's default colour is
// the colour the command started with.
uint8_t pcColour(const VTermScreen* vts, VTermColor colour, uint8_t startColour) {
    if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return startColour;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        return swapColourOrder(colour.indexed.idx);
    }
    vterm_screen_convert_color_to_rgb(vts, &colour);
    return nearestPcColour(Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

uint8_t pcAttribute(const VTermScreen* vts, const VTermScreenCell& cell, uint8_t startAttribute) {
    uint8_t foreground = pcColour(vts, cell.fg, startAttribute & 0x0F);
    uint8_t background = pcColour(vts, cell.bg, (startAttribute >> 4) & 0x07);
    if (cell.attrs.bold) foreground |= 8;
    if (cell.attrs.reverse) std::swap(foreground, background);
    return static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                (cell.attrs.blink ? 0x80 : 0));
}

// The SGR sequence that draws in a PC attribute, with the 16 colours
// indexed so that they come back unchanged.
std::string sgrOf(uint8_t attribute) {
    char sequence[40];
    std::snprintf(sequence, sizeof sequence, "\x1b[0;38;5;%d;48;5;%d%sm",
                  swapColourOrder(attribute & 0x0F), swapColourOrder((attribute >> 4) & 0x07),
                  (attribute & 0x80) != 0 ? ";5" : "");
    return sequence;
}

// ------------------------------------------------------------- characters

// The code page 437 code whose glyph shows the character; what the PC
// cannot show becomes a question mark.
uint8_t pcCharacter(uint32_t codePoint) {
    if (codePoint == 0 || codePoint == UINT32_MAX) return ' '; // erased, or right half of a wide glyph
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
    for (int code = 1; code < 0x20; ++code) {
        if (cp437ToUnicode[code] == codePoint) return static_cast<uint8_t>(code);
    }
    if (cp437ToUnicode[0x7F] == codePoint) return 0x7F;
    const uint8_t high = cp437FromUnicode(codePoint);
    return high != 0 ? high : '?';
}

// ------------------------------------------------------------------- keys

// What an xterm sends for the PC keys that have no character.
const char* extendedKeySequence(uint8_t scanCode) {
    struct Entry {
        uint8_t scanCode;
        const char* sequence;
    };
    static constexpr Entry table[] = {
        {scan::up, "\x1b[A"},        {scan::down, "\x1b[B"},      {scan::right, "\x1b[C"},
        {scan::left, "\x1b[D"},      {scan::home, "\x1b[H"},      {scan::end, "\x1b[F"},
        {scan::pageUp, "\x1b[5~"},   {scan::pageDown, "\x1b[6~"}, {scan::insert, "\x1b[2~"},
        {scan::del, "\x1b[3~"},      {scan::shiftTab, "\x1b[Z"},  {scan::f1, "\x1bOP"},
        {scan::f1 + 1, "\x1bOQ"},    {scan::f1 + 2, "\x1bOR"},    {scan::f1 + 3, "\x1bOS"},
        {scan::f1 + 4, "\x1b[15~"},  {scan::f1 + 5, "\x1b[17~"},  {scan::f1 + 6, "\x1b[18~"},
        {scan::f1 + 7, "\x1b[19~"},  {scan::f1 + 8, "\x1b[20~"},  {scan::f1 + 9, "\x1b[21~"},
        {scan::f11, "\x1b[23~"},     {scan::f12, "\x1b[24~"},
    };
    for (const Entry& entry : table) {
        if (entry.scanCode == scanCode) return entry.sequence;
    }
    return nullptr;
}

// A key from the keyboard buffer as the bytes a terminal sends for it;
// keys with no such bytes are left out.
void appendKeyBytes(std::string& out, KeyPress key) {
    // The grey keys of the enhanced keyboard carry 0xE0 instead of 0.
    const char* sequence = extendedKeySequence(key.scanCode);
    if (key.charCode == 0 || (key.charCode == 0xE0 && key.scanCode != 0 && sequence != nullptr)) {
        if (sequence != nullptr) out += sequence;
    } else if (key.charCode == 0x08 && key.scanCode == 0x0E) {
        out += '\x7f'; // the terminal's erase character
    } else {
        appendUtf8(out, key.charCode < 0x80 ? key.charCode : cp437ToUnicode[key.charCode]);
    }
}

// Writes what the pseudo-terminal takes now; the rest is dropped, as a
// full keyboard buffer drops keys.
void writeSome(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

int64_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// --------------------------------------------------------- terminal model

// The screen as the command sees it: a terminal emulator loaded with our
// cells, which notes every cell the command changes so that only those
// are copied back.
class TerminalModel {
public:
    TerminalModel(Display& display, uint8_t startAttribute);
    ~TerminalModel();
    TerminalModel(const TerminalModel&) = delete;
    TerminalModel& operator=(const TerminalModel&) = delete;

    bool ready() const { return vt_ != nullptr; }
    void load(const Screen& screen, Position cursor);
    void replyTo(int fd) { replyFd_ = fd; }
    void feed(const char* bytes, size_t count) { vterm_input_write(vt_, bytes, count); }
    bool changed() const { return changed_; }
    void copyInto(Screen& screen);
    Position cursor() const;
    CursorShape cursorShape() const {
        return cursorVisible_ ? CursorShape::underline : CursorShape::hidden;
    }

private:
    static int onDamage(VTermRect rect, void* user);
    static int onTermProp(VTermProp prop, VTermValue* value, void* user);
    static int onBell(void* user);
    static void onReply(const char* bytes, size_t count, void* user);
    void copyCell(Screen& screen, int row, int column);

    Display& display_;
    VTerm* vt_ = nullptr;
    VTermScreen* vts_ = nullptr;
    uint8_t startAttribute_ = 0x07;
    int replyFd_ = -1;
    bool damaged_[Screen::rows][Screen::columns]{};
    bool changed_ = false;
    bool cursorVisible_ = true;

    static const VTermScreenCallbacks callbacks_;
};


const VTermScreenCallbacks TerminalModel::callbacks_ = {
    &TerminalModel::onDamage, nullptr, nullptr, &TerminalModel::onTermProp,
    &TerminalModel::onBell,   nullptr, nullptr, nullptr,
};

TerminalModel::TerminalModel(Display& display, uint8_t startAttribute)
    : display_(display), vt_(vterm_new(Screen::rows, Screen::columns)),
      startAttribute_(startAttribute) {
    if (vt_ == nullptr) return;
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &TerminalModel::onReply, this);
    vts_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(vts_, &callbacks_, this);
    vterm_screen_reset(vts_, 1);
}

TerminalModel::~TerminalModel() {
    if (vt_ != nullptr) vterm_free(vt_);
}

// The command finds the screen as we left it: every cell is drawn into the
// emulator in its own colours, then the pen goes back to the terminal's
// default, which stands for the colours the command starts with.
void TerminalModel::load(const Screen& screen, Position cursor) {
    std::string drawing;
    drawing.reserve(Screen::rows * Screen::columns * 4);
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        drawing += "\x1b[" + std::to_string(row) + ";1H";
        int pen = -1;
        for (uint8_t column = 1; column <= Screen::columns; ++column) {
            const Cell& cell = screen.cell(row, column);
            if (cell.attribute != pen) drawing += sgrOf(cell.attribute);
            pen = cell.attribute;
            appendUtf8(drawing, cp437ToUnicode[cell.character]);
        }
    }
    drawing += "\x1b[0m\x1b[" + std::to_string(cursor.row) + ";" + std::to_string(cursor.column) + "H";
    feed(drawing.data(), drawing.size());
    vterm_screen_flush_damage(vts_);
    for (auto& row : damaged_) {
        for (bool& cell : row) cell = false;
    }
    changed_ = false;
}

void TerminalModel::copyInto(Screen& screen) {
    vterm_screen_flush_damage(vts_);
    for (int row = 0; row < Screen::rows; ++row) {
        for (int column = 0; column < Screen::columns; ++column) {
            if (!damaged_[row][column]) continue;
            copyCell(screen, row, column);
            damaged_[row][column] = false;
        }
    }
    changed_ = false;
}

void TerminalModel::copyCell(Screen& screen, int row, int column) {
    VTermScreenCell cell{};
    if (vterm_screen_get_cell(vts_, VTermPos{row, column}, &cell) == 0) return;
    Cell& target = screen.cellAt(static_cast<uint8_t>(row + 1), static_cast<uint8_t>(column + 1));
    target.character = pcCharacter(cell.chars[0]);
    target.attribute = pcAttribute(vts_, cell, startAttribute_);
}

Position TerminalModel::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    const int column = position.col < Screen::columns ? position.col + 1 : Screen::columns;
    return Position{static_cast<uint8_t>(position.row + 1), static_cast<uint8_t>(column)};
}

int TerminalModel::onDamage(VTermRect rect, void* user) {
    auto* self = static_cast<TerminalModel*>(user);
    for (int row = rect.start_row; row < rect.end_row && row < Screen::rows; ++row) {
        for (int column = rect.start_col; column < rect.end_col && column < Screen::columns;
             ++column) {
            self->damaged_[row][column] = true;
        }
    }
    self->changed_ = true;
    return 1;
}

int TerminalModel::onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<TerminalModel*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) {
        self->cursorVisible_ = value->boolean != 0;
        self->changed_ = true;
    }
    return 1;
}

int TerminalModel::onBell(void* user) {
    static_cast<TerminalModel*>(user)->display_.beep();
    return 1;
}

// Answers the emulator gives to the command's questions (where is the
// cursor, what terminal is this) go back to the command.
void TerminalModel::onReply(const char* bytes, size_t count, void* user) {
    const int fd = static_cast<TerminalModel*>(user)->replyFd_;
    if (fd >= 0) writeSome(fd, bytes, count);
}

// ---------------------------------------------------------- the program

// The interpreter's file, arguments and environment, made ready before the
// fork: the child may only call what is safe between fork and exec.
class Launch {
public:
    Launch(const Text& interpreter, const Text& tail);
    char* const* argv() { return argv_.data(); }
    char* const* envp() { return envp_.data(); }

private:
    static std::string stringOf(const Text& text) {
        return std::string(reinterpret_cast<const char*>(text.bytes()), text.length());
    }
    static std::vector<char*> pointersTo(std::vector<std::string>& strings);

    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

Launch::Launch(const Text& interpreter, const Text& tail) {
    arguments_.push_back(stringOf(interpreter));
    const std::string tailBytes = stringOf(tail);
    if (tailBytes.rfind("/C ", 0) == 0) {
        arguments_.push_back("/C");
        arguments_.push_back(tailBytes.substr(3));
    } else if (!tailBytes.empty()) {
        arguments_.push_back(tailBytes);
    }
    // Our environment, except what describes the user's terminal: the
    // command's terminal is the emulator, of a fixed size.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        if (entry.rfind("TERM=", 0) == 0 || entry.rfind("COLUMNS=", 0) == 0 ||
            entry.rfind("LINES=", 0) == 0)
            continue;
        environment_.push_back(entry);
    }
    environment_.push_back("TERM=xterm");
    argv_ = pointersTo(arguments_);
    envp_ = pointersTo(environment_);
}

std::vector<char*> Launch::pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

CommandStart startFailure(int error) {
    return error == ENOMEM || error == EAGAIN ? CommandStart::outOfMemory
                                              : CommandStart::cannotStart;
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

[[noreturn]] void reportStartError(int errorFd, int error) {
    while (write(errorFd, &error, sizeof error) < 0 && errno == EINTR) {
    }
    _exit(127);
}

// Signals we ignore or block must not stay so in the command.
void resetSignals() {
    struct sigaction standard{};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Nothing of ours stays open in the command, our terminal least of all.
void closeAllBut(int keep) {
    if (keep > 3) close_range(3, static_cast<unsigned>(keep - 1), 0);
    if (close_range(static_cast<unsigned>(keep + 1), ~0U, 0) == 0) return;
    const long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = keep + 1; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd) close(fd);
}

// The child's side of the fork: a new session with the pseudo-terminal as
// its controlling terminal and standard files, then the interpreter.
[[noreturn]] void becomeInterpreter(int slave, int errorFd, Launch& launch) {
    resetSignals();
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0) reportStartError(errorFd, errno);
    for (int fd = 0; fd < 3; ++fd) {
        if (dup2(slave, fd) < 0) reportStartError(errorFd, errno);
    }
    closeAllBut(errorFd);
    execve(launch.argv()[0], launch.argv(), launch.envp());
    reportStartError(errorFd, errno);
}

// The running interpreter and its pseudo-terminal. We keep the terminal's
// slave side open ourselves, so that what the command wrote just before
// it ended can still be read.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    CommandStart start(Launch& launch);
    int terminal() const { return master_; }
    // Readable once the child has ended; -1 where the system has none.
    int exitSignal() const { return pidFd_; }
    bool endedNow();
    void reap();

private:
    int openTerminal();
    int awaitExec(int errorFd);

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int pidFd_ = -1;
};

Child::~Child() {
    reap();
    closeFd(pidFd_);
    closeFd(master_);
    closeFd(slave_);
}

// Returns 0 or the reason the terminal could not be had.
int Child::openTerminal() {
    winsize size{Screen::rows, Screen::columns, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return errno;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Keys are shown only when the command shows them, as on the PC:
    // keys typed ahead must not appear on the screen before it reads them.
    termios modes{};
    if (tcgetattr(slave_, &modes) == 0) {
        modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
        tcsetattr(slave_, TCSANOW, &modes);
    }
    return 0;
}

CommandStart Child::start(Launch& launch) {
    if (const int error = openTerminal(); error != 0) return startFailure(error);
    int pipeFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return startFailure(errno);
    int errorFd = pipeFds[1];
    if (errorFd < 3) { // it must survive the standard files being replaced
        errorFd = fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 3);
        closeFd(pipeFds[1]);
    }
    pid_ = errorFd < 0 ? -1 : fork();
    const int forkError = errno;
    if (pid_ == 0) becomeInterpreter(slave_, errorFd, launch);
    closeFd(errorFd);
    const int error = pid_ < 0 ? forkError : awaitExec(pipeFds[0]);
    closeFd(pipeFds[0]);
    if (error != 0) return startFailure(error);
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    return CommandStart::started;
}

// The pipe closes without a word when the exec succeeded; otherwise it
// carries the exec's errno, and the child is gone.
int Child::awaitExec(int errorFd) {
    int error = 0;
    ssize_t got = 0;
    do {
        got = read(errorFd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == sizeof error) {
        reap();
        return error;
    }
    return 0;
}

bool Child::endedNow() {
    if (pid_ < 0) return true;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) pid_ = -1;
    return pid_ < 0;
}

// The exit status means nothing to us: a command that failed or was killed
// has simply returned.
void Child::reap() {
    if (pid_ < 0) return;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

// ------------------------------------------------------------ the session

// While the command runs: its output goes into the model and, a frame at
// a time, onto the display; the user's keys go to it as they come.
class Session {
public:
    Session(Display& display, TerminalModel& model, Child& child, int terminalFd, Screen& screen)
        : display_(display), model_(model), child_(child), terminalFd_(terminalFd),
          screen_(screen) {}

    void sendKeys(const KeyPress* keys, uint16_t count);
    void runUntilEnd();
    void finish();

private:
    bool readOutput();
    void forwardKeys();
    void showFrame();
    int waitTime_ms() const;

    Display& display_;
    TerminalModel& model_;
    Child& child_;
    int terminalFd_ = -1;
    Screen& screen_;
    int64_t lastFrame_ms_ = 0;
    bool ended_ = false;
};

void Session::sendKeys(const KeyPress* keys, uint16_t count) {
    std::string bytes;
    for (uint16_t i = 0; i < count; ++i) appendKeyBytes(bytes, keys[i]);
    writeSome(child_.terminal(), bytes.data(), bytes.size());
}

// Without a way to be told of the child's end, it is looked for this often.
constexpr int exitCheck_ms = 10;

int Session::waitTime_ms() const {
    int wait_ms = child_.exitSignal() >= 0 ? -1 : exitCheck_ms;
    if (model_.changed()) {
        const int64_t due_ms = lastFrame_ms_ + PosixCommandRunner::frameInterval_ms - now_ms();
        const int frame_ms = due_ms > 0 ? static_cast<int>(due_ms) : 0;
        if (wait_ms < 0 || frame_ms < wait_ms) wait_ms = frame_ms;
    }
    return wait_ms;
}

void Session::runUntilEnd() {
    while (!ended_) {
        pollfd fds[3] = {{child_.terminal(), POLLIN, 0},
                         {child_.exitSignal(), POLLIN, 0},
                         {terminalFd_, POLLIN, 0}};
        if (poll(fds, 3, waitTime_ms()) < 0 && errno != EINTR) break;
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) readOutput();
        if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) forwardKeys();
        if (child_.exitSignal() >= 0 ? (fds[1].revents & POLLIN) != 0 : child_.endedNow()) {
            ended_ = true;
        }
        if (model_.changed() && now_ms() - lastFrame_ms_ >= PosixCommandRunner::frameInterval_ms) {
            showFrame();
        }
    }
}

// A flood of output is read in slices, so that frames and keys keep
// their turn. False once nothing more is there.
bool Session::readOutput() {
    char buffer[4096];
    for (int slice = 0; slice < 16; ++slice) {
        const ssize_t got = read(child_.terminal(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        model_.feed(buffer, static_cast<size_t>(got));
    }
    return true;
}

void Session::forwardKeys() {
    char buffer[256];
    const ssize_t got = read(terminalFd_, buffer, sizeof buffer);
    if (got > 0) {
        writeSome(child_.terminal(), buffer, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        terminalFd_ = -1; // poll skips it from now on
    }
}

void Session::showFrame() {
    model_.copyInto(screen_);
    display_.present(screen_, CursorView{model_.cursorShape(), model_.cursor()});
    lastFrame_ms_ = now_ms();
}

// What the command wrote before it ended is still in the terminal.
void Session::finish() {
    while (readOutput()) {
    }
    child_.reap();
    if (model_.changed()) showFrame();
}

std::string folderOfRunningProgram() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

} // namespace

PosixCommandRunner::PosixCommandRunner(Display& display, int terminalFd)
    : display_(display), terminalFd_(terminalFd) {}

Text PosixCommandRunner::defaultInterpreter() const {
    const std::string path = folderOfRunningProgram() + "/COMMAND.COM";
    return Text(reinterpret_cast<const uint8_t*>(path.data()), path.size());
}

CommandStart PosixCommandRunner::run(const Text& interpreter, const Text& tail, Screen& screen,
                                     Position& cursor, const KeyPress* typedAhead,
                                     uint16_t typedAheadCount) {
    Launch launch(interpreter, tail);
    TerminalModel model(display_, screen.attribute());
    if (!model.ready()) return CommandStart::outOfMemory;
    model.load(screen, cursor);
    Child child;
    const CommandStart start = child.start(launch);
    if (start != CommandStart::started) return start;
    model.replyTo(child.terminal());
    Session session(display_, model, child, terminalFd_, screen);
    session.sendKeys(typedAhead, typedAheadCount);
    session.runUntilEnd();
    session.finish();
    cursor = model.cursor();
    return CommandStart::started;
}
