// The command interpreter on a pseudo-terminal: starting it in a session
// of its own, the terminal emulator that turns its output into our cells,
// and the loop that carries keys to it and frames to the display until it
// ends.
#include "platform/posix/command_runner_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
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
uint8_t pcColour(const VTermState* state, VTermColor colour, uint8_t startColour) {
    if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return startColour;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        return swapColourOrder(colour.indexed.idx);
    }
    vterm_state_convert_color_to_rgb(state, &colour);
    return nearestPcColour(Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

// ------------------------------------------------------------- characters

// The code page 437 code whose glyph shows the character; what the PC
// cannot show becomes a question mark.
uint8_t pcCharacter(uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<uint8_t>(codePoint);
    if (codePoint == 0) return ' ';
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

// Frames are timed to the microsecond: counted in whole milliseconds, a
// frame interval could end up to a millisecond short.
int64_t now_us() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

constexpr int64_t frameInterval_us = PosixCommandRunner::frameInterval_ms * 1000;

} // namespace

// ------------------------------------------------------ the command screen

// libvterm's state calls these for everything that changes a cell; they
// do to our cells what its screen layer does to its own.
struct CommandScreenEvents {
    static CommandScreen& of(void* user) { return *static_cast<CommandScreen*>(user); }
    static bool onScreen(VTermPos pos) {
        return pos.row >= 0 && pos.row < Screen::rows && pos.col >= 0 && pos.col < Screen::columns;
    }

    static int putGlyph(VTermGlyphInfo* info, VTermPos pos, void* user);
    static int putOtherGlyph(VTermGlyphInfo* info, VTermPos pos, void* user);
    static int moveCursor(VTermPos, VTermPos, int, void* user);
    static int scrollRect(VTermRect rect, int downward, int rightward, void* user);
    static int moveRect(VTermRect dest, VTermRect src, void* user);
    static int erase(VTermRect rect, int selective, void* user);
    static int setPenAttribute(VTermAttr attribute, VTermValue* value, void* user);
    static int setTermProp(VTermProp prop, VTermValue* value, void* user);
    static int bell(void* user);
    static int setLineInfo(int row, const VTermLineInfo* newInfo, const VTermLineInfo* oldInfo,
                           void* user);
    static void reply(const char* bytes, size_t count, void* user);

    static const VTermStateCallbacks table;
};

// No pen to start (the pen's attributes come one by one) and no resize.
const VTermStateCallbacks CommandScreenEvents::table = {
    &putGlyph, &moveCursor,  &scrollRect, &moveRect, &erase,       nullptr,
    &setPenAttribute, &setTermProp, &bell, nullptr,   &setLineInfo,
};

// The glyph takes the pen. This runs for every character the command
// prints, so the common one, a narrow ASCII character, goes straight in.
int CommandScreenEvents::putGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    const uint32_t code = info->chars[0];
    if (code - 0x20 >= 0x5F || info->width != 1 || !onScreen(pos)) {
        return putOtherGlyph(info, pos, user);
    }
    CommandScreen& self = of(user);
    CommandScreen::PenCell& cell = self.cells_[self.rowSlot_[pos.row]][pos.col];
    cell = info->protected_cell ? self.protectedPen_ : self.glyphPen_;
    cell.character = static_cast<uint8_t>(code);
    self.dirtyRows_ |= 1U << pos.row;
    return 1;
}

// The right half of a wide glyph keeps its colours and shows a blank, as
// does a cell given no character at all.
int CommandScreenEvents::putOtherGlyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    if (!onScreen(pos)) return 0;
    CommandScreen& self = of(user);
    CommandScreen::PenCell* row = self.cells_[self.rowSlot_[pos.row]];
    if (info->chars[0] == 0) {
        row[pos.col].character = ' ';
        row[pos.col].flags = static_cast<uint8_t>(
            (row[pos.col].flags & ~CommandScreen::protectedFlag) |
            (info->protected_cell ? CommandScreen::protectedFlag : 0));
    } else {
        row[pos.col] = info->protected_cell ? self.protectedPen_ : self.glyphPen_;
        row[pos.col].character = pcCharacter(info->chars[0]);
    }
    for (int column = pos.col + 1; column < pos.col + info->width && column < Screen::columns;
         ++column) {
        row[column].character = ' ';
    }
    self.dirtyRows_ |= 1U << pos.row;
    return 1;
}

int CommandScreenEvents::moveCursor(VTermPos, VTermPos, int, void* user) {
    of(user).cursorChanged_ = true;
    return 1;
}

// Whole rows move by reference; anything narrower goes the long way, by
// libvterm's moveRect and erase.
int CommandScreenEvents::scrollRect(VTermRect rect, int downward, int rightward, void* user) {
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != Screen::columns) return 0;
    of(user).scrollRows(rect.start_row, rect.end_row, downward);
    return 1;
}

int CommandScreenEvents::moveRect(VTermRect dest, VTermRect src, void* user) {
    of(user).moveCells(dest.start_row, src.start_row, dest.end_row - dest.start_row, dest.start_col,
                       src.start_col, dest.end_col - dest.start_col);
    return 1;
}

int CommandScreenEvents::erase(VTermRect rect, int selective, void* user) {
    of(user).erase(rect.start_row, rect.end_row, rect.start_col, rect.end_col, selective != 0);
    return 1;
}

int CommandScreenEvents::setPenAttribute(VTermAttr attribute, VTermValue* value, void* user) {
    CommandScreen& self = of(user);
    switch (attribute) {
    case VTERM_ATTR_BOLD: self.penBold_ = value->boolean != 0; break;
    case VTERM_ATTR_BLINK: self.penBlink_ = value->boolean != 0; break;
    case VTERM_ATTR_REVERSE: self.penReverse_ = value->boolean != 0; break;
    case VTERM_ATTR_FOREGROUND:
        self.penForeground_ = pcColour(self.state_, value->color, self.startAttribute_ & 0x0F);
        break;
    case VTERM_ATTR_BACKGROUND:
        self.penBackground_ =
            pcColour(self.state_, value->color, (self.startAttribute_ >> 4) & 0x07);
        break;
    default: return 1;
    }
    self.updatePen();
    return 1;
}

// There is no second screen to switch to: a command asking for one keeps
// drawing on this one, as with libvterm's screen without it.
int CommandScreenEvents::setTermProp(VTermProp prop, VTermValue* value, void* user) {
    CommandScreen& self = of(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        self.cursorVisible_ = value->boolean != 0;
        self.cursorChanged_ = true;
        break;
    case VTERM_PROP_ALTSCREEN:
        if (value->boolean != 0) return 0;
        self.markRows(0, Screen::rows);
        break;
    case VTERM_PROP_REVERSE:
        self.screenReversed_ = value->boolean != 0;
        self.markRows(0, Screen::rows);
        break;
    default: break;
    }
    return 1;
}

int CommandScreenEvents::bell(void* user) {
    of(user).display_.beep();
    return 1;
}

// A row turned double width keeps only the cells of its left half.
int CommandScreenEvents::setLineInfo(int row, const VTermLineInfo* newInfo,
                                     const VTermLineInfo* oldInfo, void* user) {
    if (newInfo->doublewidth == oldInfo->doublewidth &&
        newInfo->doubleheight == oldInfo->doubleheight)
        return 1;
    CommandScreen& self = of(user);
    self.markRows(row, row + 1);
    if (newInfo->doublewidth) self.erase(row, row + 1, Screen::columns / 2, Screen::columns, false);
    return 1;
}

// Answers the emulator gives to the command's questions (where is the
// cursor, what terminal is this) go back to the command.
void CommandScreenEvents::reply(const char* bytes, size_t count, void* user) {
    const int fd = of(user).replyFd_;
    if (fd >= 0) writeSome(fd, bytes, count);
}

CommandScreen::CommandScreen(Display& display, uint8_t startAttribute)
    : display_(display), vt_(vterm_new(Screen::rows, Screen::columns)),
      startAttribute_(startAttribute) {
    for (uint8_t row = 0; row < Screen::rows; ++row) rowSlot_[row] = row;
    if (vt_ == nullptr) return;
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &CommandScreenEvents::reply, this);
    state_ = vterm_obtain_state(vt_);
    vterm_state_set_callbacks(state_, &CommandScreenEvents::table, this);
    vterm_state_reset(state_, 1);
}

CommandScreen::~CommandScreen() {
    if (vt_ != nullptr) vterm_free(vt_);
}

// Every cell is taken as it would come back from being drawn through the
// emulator in its own colours; the pen stays the terminal's default,
// which stands for the colours the command starts with.
void CommandScreen::load(const Screen& screen, Position cursor) {
    for (uint8_t row = 0; row < Screen::rows; ++row) {
        for (uint8_t column = 0; column < Screen::columns; ++column) {
            const Cell& cell = screen.cell(static_cast<uint8_t>(row + 1),
                                           static_cast<uint8_t>(column + 1));
            at(row, column) = PenCell{pcCharacter(cp437ToUnicode[cell.character]),
                                      static_cast<uint8_t>(cell.attribute & 0x0F),
                                      static_cast<uint8_t>((cell.attribute >> 4) & 0x07),
                                      (cell.attribute & 0x80) != 0 ? blinkFlag : uint8_t{0}};
        }
    }
    const std::string home =
        "\x1b[" + std::to_string(cursor.row) + ";" + std::to_string(cursor.column) + "H";
    feed(home.data(), home.size());
    dirtyRows_ = 0;
    cursorChanged_ = false;
}

void CommandScreen::feed(const char* bytes, size_t count) { vterm_input_write(vt_, bytes, count); }

void CommandScreen::copyInto(Screen& screen) {
    for (uint8_t row = 0; row < Screen::rows; ++row) {
        if ((dirtyRows_ & (1U << row)) == 0) continue;
        const PenCell* cells = cells_[rowSlot_[row]];
        for (uint8_t column = 0; column < Screen::columns; ++column) {
            screen.cellAt(static_cast<uint8_t>(row + 1), static_cast<uint8_t>(column + 1)) =
                Cell{cells[column].character, attributeOf(cells[column])};
        }
    }
    dirtyRows_ = 0;
    cursorChanged_ = false;
}

Position CommandScreen::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(state_, &position);
    const int column = position.col < Screen::columns ? position.col + 1 : Screen::columns;
    return Position{static_cast<uint8_t>(position.row + 1), static_cast<uint8_t>(column)};
}

void CommandScreen::markRows(int startRow, int endRow) {
    if (startRow < 0) startRow = 0;
    if (endRow > Screen::rows) endRow = Screen::rows;
    if (startRow >= endRow) return;
    dirtyRows_ |= ((1U << (endRow - startRow)) - 1) << startRow;
}

void CommandScreen::updatePen() {
    const uint8_t flags = static_cast<uint8_t>((penReverse_ ? reverseFlag : 0) |
                                               (penBlink_ ? blinkFlag : 0));
    glyphPen_ = PenCell{' ', static_cast<uint8_t>(penForeground_ | (penBold_ ? 8 : 0)),
                        penBackground_, flags};
    protectedPen_ = glyphPen_;
    protectedPen_.flags |= protectedFlag;
}

// Erased cells take the whole pen, as libvterm's screen erases them: a
// blank in reverse shows the foreground colour. Only glyphs are protected.
void CommandScreen::erase(int startRow, int endRow, int startColumn, int endColumn,
                          bool selective) {
    if (startColumn < 0) startColumn = 0;
    if (endColumn > Screen::columns) endColumn = Screen::columns;
    if (startColumn >= endColumn) return; // beside a margin a rect can come empty
    for (int row = startRow < 0 ? 0 : startRow; row < endRow && row < Screen::rows; ++row) {
        PenCell* cells = cells_[rowSlot_[row]];
        if (!selective) {
            std::fill(cells + startColumn, cells + endColumn, glyphPen_);
            continue;
        }
        for (int column = startColumn; column < endColumn; ++column) {
            if ((cells[column].flags & protectedFlag) == 0) cells[column] = glyphPen_;
        }
    }
    markRows(startRow, endRow);
}

// Rows startRow..endRow-1 move up by downward (down when it is negative);
// the rows left behind are erased.
void CommandScreen::scrollRows(int startRow, int endRow, int downward) {
    const int height = endRow - startRow;
    if (downward >= height || -downward >= height) {
        erase(startRow, endRow, 0, Screen::columns, false);
        return;
    }
    uint8_t slots[Screen::rows];
    std::memcpy(slots, rowSlot_, sizeof slots);
    for (int row = 0; row < height; ++row) {
        rowSlot_[startRow + row] = slots[startRow + (row + downward + height) % height];
    }
    if (downward > 0) {
        erase(endRow - downward, endRow, 0, Screen::columns, false);
    } else {
        erase(startRow, startRow - downward, 0, Screen::columns, false);
    }
    markRows(startRow, endRow);
}

// Rows are taken in the order that reads each before it is overwritten.
void CommandScreen::moveCells(int destRow, int srcRow, int rows, int destColumn, int srcColumn,
                              int columns) {
    const auto fits = [](int start, int count, int size) {
        return start >= 0 && start + count <= size;
    };
    if (rows <= 0 || columns <= 0 || !fits(destRow, rows, Screen::rows) ||
        !fits(srcRow, rows, Screen::rows) || !fits(destColumn, columns, Screen::columns) ||
        !fits(srcColumn, columns, Screen::columns))
        return;
    const bool upward = destRow <= srcRow;
    for (int i = 0; i < rows; ++i) {
        const int offset = upward ? i : rows - 1 - i;
        std::memmove(&at(destRow + offset, destColumn), &at(srcRow + offset, srcColumn),
                     static_cast<size_t>(columns) * sizeof(PenCell));
    }
    markRows(destRow, destRow + rows);
}

uint8_t CommandScreen::attributeOf(const PenCell& cell) const {
    uint8_t foreground = cell.foreground;
    uint8_t background = cell.background;
    if (((cell.flags & reverseFlag) != 0) != screenReversed_) std::swap(foreground, background);
    return static_cast<uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                ((cell.flags & blinkFlag) != 0 ? 0x80 : 0));
}

namespace {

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

    // The pseudo-terminal first, so that its output can be read from the
    // moment the interpreter starts.
    CommandStart openTerminal();
    CommandStart start(Launch& launch);
    int terminal() const { return master_; }
    // Readable once the child has ended; -1 where the system has none.
    int exitSignal() const { return pidFd_; }
    bool endedNow();
    void reap();

private:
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

CommandStart Child::openTerminal() {
    winsize size{Screen::rows, Screen::columns, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return startFailure(errno);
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
    return CommandStart::started;
}

CommandStart Child::start(Launch& launch) {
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

// ------------------------------------------------------------ the reader

// Reads what the terminal holds, up to a buffer full. Zero when nothing
// is there.
size_t readAvailable(int fd, char* buffer, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        const ssize_t got = read(fd, buffer + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    return filled;
}

void signalEvent(int eventFd) {
    const uint64_t one = 1;
    while (write(eventFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// The command's output, read off the terminal by a thread of its own. The
// terminal hands out at most a few KiB a read; in a flood the reads take
// a third as long again as the emulator's work on what they bring, and
// between the emulator's turns they also leave it with cold caches. Done
// beside it, they cost the run next to nothing. The thread touches only
// the terminal and the pieces it fills, one at a time, in turn; the
// session takes them in the same order. With every piece full, the thread
// waits, and the command, on a full terminal, with it.
class OutputReader {
public:
    // Each piece takes several reads in a flood; together they are what
    // the thread may read ahead of the emulator.
    static constexpr size_t piece_bytes = 16 * 1024;
    static constexpr uint32_t pieceCount = 4;
    struct Piece {
        char bytes[piece_bytes]{};
        size_t size = 0;
    };

    explicit OutputReader(int terminalFd) : terminalFd_(terminalFd) {}
    ~OutputReader();
    OutputReader(const OutputReader&) = delete;
    OutputReader& operator=(const OutputReader&) = delete;

    // False when there is no memory or no thread for it.
    bool start();
    // Readable when pieces have come since clearSignal, or the end.
    int signal() const { return ready_; }
    void clearSignal();
    // The oldest piece read and not yet handed back; nullptr when none is.
    const Piece* oldest();
    void handBack();
    bool hasOutput();
    // The command has ended: what it left is read, then the thread stops.
    void finishReading();
    bool finished();

private:
    static void* threadMain(void* self);
    void readLoop();
    Piece* pieceToFill();
    void awaitOutput() const;
    void publish();
    void markFinished();

    int terminalFd_ = -1;
    int ready_ = -1; // raised by the thread for the session
    int wake_ = -1;  // raised by the session for the thread
    std::unique_ptr<Piece[]> pieces_;
    pthread_t thread_{};
    bool running_ = false;
    std::mutex mutex_;
    std::condition_variable handedBack_;
    // Pieces filled and taken so far; piece n is pieces_[n % pieceCount].
    uint32_t filled_ = 0;
    uint32_t taken_ = 0;
    bool finished_ = false;
    bool abandoned_ = false;
    std::atomic<bool> finishing_{false};
};

// Signals stay with the session's thread, which is where the program's
// handlers expect them, so the reader starts with all of them blocked.
bool OutputReader::start() {
    pieces_.reset(new (std::nothrow) Piece[pieceCount]);
    ready_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (pieces_ == nullptr || ready_ < 0 || wake_ < 0) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    running_ = pthread_create(&thread_, &attributes, &OutputReader::threadMain, this) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    return running_;
}

OutputReader::~OutputReader() {
    if (running_) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            abandoned_ = true;
        }
        handedBack_.notify_one();
        signalEvent(wake_);
        pthread_join(thread_, nullptr);
    }
    closeFd(ready_);
    closeFd(wake_);
}

void* OutputReader::threadMain(void* self) {
    static_cast<OutputReader*>(self)->readLoop();
    return nullptr;
}

// Once finishing, a read that finds nothing is the end: the command is
// gone, and the terminal holds all it wrote.
void OutputReader::readLoop() {
    for (;;) {
        Piece* piece = pieceToFill();
        if (piece == nullptr) return;
        const bool finishing = finishing_.load();
        if (!finishing) awaitOutput();
        piece->size = readAvailable(terminalFd_, piece->bytes, sizeof piece->bytes);
        if (piece->size > 0) {
            publish();
        } else if (finishing) {
            markFinished();
            return;
        }
    }
}

// Waits for a free piece; nullptr once the session has gone.
OutputReader::Piece* OutputReader::pieceToFill() {
    std::unique_lock<std::mutex> lock(mutex_);
    handedBack_.wait(lock, [this] { return abandoned_ || filled_ - taken_ < pieceCount; });
    return abandoned_ ? nullptr : &pieces_[filled_ % pieceCount];
}

void OutputReader::awaitOutput() const {
    pollfd fds[2] = {{terminalFd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
}

// The session is told only when it may have run out: when it takes the
// last piece it looks again before it waits.
void OutputReader::publish() {
    bool wasEmpty = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        wasEmpty = filled_ == taken_;
        ++filled_;
    }
    if (wasEmpty) signalEvent(ready_);
}

void OutputReader::markFinished() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    signalEvent(ready_);
}

void OutputReader::clearSignal() {
    uint64_t count = 0;
    while (read(ready_, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

const OutputReader::Piece* OutputReader::oldest() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return taken_ != filled_ ? &pieces_[taken_ % pieceCount] : nullptr;
}

void OutputReader::handBack() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++taken_;
    }
    handedBack_.notify_one();
}

bool OutputReader::hasOutput() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return taken_ != filled_;
}

void OutputReader::finishReading() {
    finishing_.store(true);
    signalEvent(wake_);
}

bool OutputReader::finished() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return finished_ && taken_ == filled_;
}

// ------------------------------------------------------------ the session

// While the command runs: its output goes into the screen and, a frame at
// a time, onto the display; the user's keys go to it as they come.
class Session {
public:
    Session(Display& display, CommandScreen& model, Child& child, OutputReader& output,
            int terminalFd, Screen& screen)
        : display_(display), model_(model), child_(child), output_(output),
          terminalFd_(terminalFd), screen_(screen) {}

    void sendKeys(const KeyPress* keys, uint16_t count);
    void runUntilEnd();
    void finish();

private:
    void takeOutput();
    bool frameDue() const;
    int frameWait_ms() const;
    int waitTime_ms();
    void forwardKeys();
    void showFrame();

    Display& display_;
    CommandScreen& model_;
    Child& child_;
    OutputReader& output_;
    int terminalFd_ = -1;
    Screen& screen_;
    int64_t lastFrame_us_ = 0;
    bool ended_ = false;
};

void Session::sendKeys(const KeyPress* keys, uint16_t count) {
    std::string bytes;
    for (uint16_t i = 0; i < count; ++i) appendKeyBytes(bytes, keys[i]);
    writeSome(child_.terminal(), bytes.data(), bytes.size());
}

// Without a way to be told of the child's end, it is looked for this often.
constexpr int exitCheck_ms = 10;

// Until the next frame is due; -1 when there is nothing to show.
int Session::frameWait_ms() const {
    if (!model_.changed()) return -1;
    const int64_t due_us = lastFrame_us_ + frameInterval_us - now_us();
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
        pollfd fds[3] = {{output_.signal(), POLLIN, 0},
                         {child_.exitSignal(), POLLIN, 0},
                         {terminalFd_, POLLIN, 0}};
        if (poll(fds, 3, waitTime_ms()) < 0 && errno != EINTR) break;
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
        model_.feed(piece->bytes, piece->size);
        output_.handBack();
        if (frameDue()) return;
    }
}

bool Session::frameDue() const {
    return model_.changed() && now_us() - lastFrame_us_ >= frameInterval_us;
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
    lastFrame_us_ = now_us();
}

// What the command wrote before it ended is still in the terminal.
void Session::finish() {
    output_.finishReading();
    while (!output_.finished()) {
        pollfd ready{output_.signal(), POLLIN, 0};
        if (!output_.hasOutput() && poll(&ready, 1, frameWait_ms()) < 0 && errno != EINTR) break;
        output_.clearSignal();
        takeOutput();
        if (frameDue()) showFrame();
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
    CommandScreen model(display_, screen.attribute());
    if (!model.ready()) return CommandStart::outOfMemory;
    model.load(screen, cursor);
    Child child;
    if (const CommandStart opened = child.openTerminal(); opened != CommandStart::started) {
        return opened;
    }
    OutputReader output(child.terminal());
    if (!output.start()) return CommandStart::outOfMemory;
    const CommandStart start = child.start(launch);
    if (start != CommandStart::started) return start;
    model.replyTo(child.terminal());
    Session session(display_, model, child, output, terminalFd_, screen);
    session.sendKeys(typedAhead, typedAheadCount);
    session.runUntilEnd();
    session.finish();
    cursor = model.cursor();
    return CommandStart::started;
}
