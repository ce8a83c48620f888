// The ends of a run: the normal end, the failure report and the end after
// a break, and the bytes each of them writes.
#include "console/console.h"

namespace {

constexpr char moduleName[] = "PORTALIX"; // always 8 characters in the report

// The report row is put together in a buffer of its own rather than by
// joining texts: the failure may be that the string space is full, and
// writing its report must not need any of it.
class ReportBytes {
public:
    void append(const char* piece) {
        while (*piece != '\0' && length_ < capacity) bytes_[length_++] = *piece++;
        bytes_[length_] = '\0';
    }
    void appendHex4(uint16_t value) {
        const char digits[] = "0123456789ABCDEF";
        char hex[5] = {};
        for (int i = 3; i >= 0; --i) {
            hex[i] = digits[value & 0x0F];
            value = static_cast<uint16_t>(value >> 4);
        }
        append(hex);
    }
    // Refers to the buffer, so it must not outlive it.
    Text text() const { return Text(bytes_); }

private:
    static constexpr uint16_t capacity = 96;
    char bytes_[capacity + 1] = {};
    uint16_t length_ = 0;
};

// A short fixed pause before the exit prompt's key wait, so that keys
// still coming in from the moment of the failure are caught by the discard.
void shortPause() {
    for (uint16_t round = 0; round < 200; ++round) {
        for (volatile uint16_t step = 0; step < 1000;) step = static_cast<uint16_t>(step + 1);
    }
}

} // namespace

void Console::writeStandardOutput(const Text& bytes) {
    if (platform_.process.outputRedirected()) {
        platform_.process.writeStandardOutput(bytes.bytes(), bytes.length());
        return;
    }
    for (uint16_t i = 0; i < bytes.length(); ++i) teletype(bytes[i]);
}

// Output through the system on the PC goes by the BIOS teletype: controls
// move the cursor, everything else is a glyph, and a line feed on the
// bottom row scrolls the whole screen.
void Console::teletype(uint8_t byte) {
    Position at = screen_.position();
    switch (byte) {
    case 13: at.column = 1; break;
    case 10:
        if (at.row < Screen::rows) ++at.row;
        else screen_.scrollWhole();
        break;
    case 7: platform_.display.beep(); return;
    case 8:
        if (at.column > 1) --at.column;
        break;
    default:
        if (at.column > Screen::columns) {
            at.column = 1;
            if (at.row < Screen::rows) ++at.row;
            else screen_.scrollWhole();
        }
        screen_.cellAt(at.row, at.column) = Cell{byte, screen_.cellAt(at.row, at.column).attribute};
        ++at.column;
    }
    screen_.setPosition(at);
}

void Console::endProgram() {
    present();
    platform_.process.restoreConsole(screen_.cursorPosition());
    platform_.process.exitProcess(static_cast<uint8_t>(ExitCode::normal));
    __builtin_trap(); // a process that outlives its exit is beyond saving
}

void Console::fail(Failure failure, FailureSite site) {
    ReportBytes report;
    report.append("\r\n");
    report.append(failureText(failure));
    report.append(" in ");
    report.append("module ");
    report.append(moduleName);
    report.append(" at address ");
    report.appendHex4(site.segment);
    report.append(":");
    report.appendHex4(site.offset);
    report.append("\r\n");
    writeStandardOutput(report.text());
    finishWithExitPrompt();
}

void Console::endOnBreak() {
    keyboard_.discardAll();
    writeStandardOutput("*Break*");
    finishWithExitPrompt();
}

// Files are never open between operations, so nothing is left to close.
void Console::finishWithExitPrompt() {
    if (!platform_.process.inputRedirected() && !platform_.process.outputRedirected()) {
        writeStandardOutput("\r\nHit any key to return to system");
        present();
        shortPause();
        keyboard_.discardAll();
        keyboard_.waitForAnyPress();
        writeStandardOutput("\r\n");
    }
    present();
    platform_.process.restoreConsole(screen_.cursorPosition());
    platform_.process.exitProcess(static_cast<uint8_t>(ExitCode::failed));
    __builtin_trap();
}
