/*
 * Gives the program its clock, environment, standard output, process exit and control events from
 * Win32. The clock counts from its own construction and leaves the conversion to ticks to
 * pc_ticks. Control events reach a plain function, which passes them through activeEvents to the
 * living ControlEvents object; from there they become a key, are swallowed, or end the process.
 */
#include "platform/windows/system_windows.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "platform/common/pc_ticks.h"
#include "platform/windows/console_windows.h"
#include "platform/windows/keyboard_windows.h"
#include "platform/windows/wide_text.h"

namespace {

bool isConsole(DWORD standardHandle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds for a console handle only, so a file or a pipe counts as redirected.
    return GetConsoleMode(GetStdHandle(standardHandle), &mode) != 0;
}

void writeAll(HANDLE handle, const uint8_t* bytes, DWORD count) {
    DWORD done = 0;
    while (done < count) {
        DWORD written = 0;
        // A failed write or one without progress ends the output silently; the callers get no
        // report.
        if (!WriteFile(handle, bytes + done, count - done, &written, nullptr) || written == 0) return;
        done += written;
    }
}

// The console's control handler has no argument of its own, so the one
// set of control events of the run is found here.
ControlEvents* activeEvents = nullptr;

BOOL WINAPI onControlEvent(DWORD event) {
    ControlEvents* events = activeEvents;
    return events != nullptr ? events->handle(event) : FALSE;
}

} // namespace

WindowsClock::WindowsClock() {
    QueryPerformanceFrequency(&frequency_);
    QueryPerformanceCounter(&start_);
}

int64_t WindowsClock::elapsed_ms() const {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const int64_t counts = now.QuadPart - start_.QuadPart;
    // Whole seconds and the rest are converted apart, so the product with 1000 does not overflow
    // on a long run. With 10,000,000 counts a second, 25,000,000 counts give 2000 + 500 = 2500 ms.
    return counts / frequency_.QuadPart * 1000 + counts % frequency_.QuadPart * 1000 / frequency_.QuadPart;
}

uint32_t WindowsClock::ticks() const { return static_cast<uint32_t>(pc_ticks::tickAt(elapsed_ms())); }

int32_t WindowsClock::msUntilTick(uint32_t tick) const { return pc_ticks::msUntilTick(tick, elapsed_ms()); }

bool WindowsEnvironment::find(const char* name, Text& value) const {
    const std::wstring wideName = wideFromBytes(reinterpret_cast<const uint8_t*>(name), std::strlen(name));
    // With no buffer the call returns the size needed, closing null included; 0 means there is no
    // such variable.
    const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) return false;
    std::wstring wide(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), wide.data(), needed);
    // A successful call returns the length without the null, below needed. A larger value means
    // the variable grew between the calls. An empty variable gives 0 and counts as not found, and
    // value is left alone.
    if (length == 0 || length >= needed) return false;
    const std::string bytes = bytesFromWide(wide.data(), length);
    value = Text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

WindowsProcess::WindowsProcess(WindowsConsole& console)
    : console_(console), inputRedirected_(!isConsole(STD_INPUT_HANDLE)),
      outputRedirected_(!isConsole(STD_OUTPUT_HANDLE)) {}

void WindowsProcess::writeStandardOutput(const uint8_t* bytes, uint16_t count) {
    writeAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes, count);
}

void WindowsProcess::restoreConsole(Position cursor) { console_.giveBack(cursor); }

void WindowsProcess::exitProcess(uint8_t code) { ExitProcess(code); }

ControlEvents::ControlEvents(WindowsKeyboard& keyboard, WindowsConsole& console)
    : keyboard_(keyboard), console_(console) {
    // Set before the handler is registered, so that the first event already finds its object; the
    // destructor takes the handler away before it clears the pointer.
    activeEvents = this;
    SetConsoleCtrlHandler(onControlEvent, TRUE);
}

ControlEvents::~ControlEvents() {
    SetConsoleCtrlHandler(onControlEvent, FALSE);
    activeEvents = nullptr;
}

// The system calls the handler on a thread of its own, so the flag is changed with an interlocked
// write.
void ControlEvents::setCommandRunning(bool running) { InterlockedExchange(&commandRunning_, running ? 1 : 0); }

BOOL ControlEvents::handle(DWORD event) {
    switch (event) {
    // TRUE marks the event as handled; otherwise the default handler would end the process.
    case CTRL_C_EVENT: return TRUE;
    case CTRL_BREAK_EVENT:
        // While a command runs, no key is added to the input, but the event still counts as
        // handled, so this process goes on.
        if (commandRunning_ == 0) keyboard_.addBreak();
        return TRUE;
    default: // the console closes, the user logs off, the machine shuts down
        // The console has to be given back first, since ExitProcess does not return and runs no
        // destructors of objects on the stack.
        console_.giveBack(console_.shownCursorPosition());
        ExitProcess(static_cast<UINT>(ExitCode::failed));
    }
}

// Writes straight to standard output, without the console object, and returns the exit code for
// the caller to pass on.
int reportStartupFailure(const char* text) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const uint8_t crLf[] = {13, 10};
    writeAll(output, crLf, sizeof crLf);
    writeAll(output, reinterpret_cast<const uint8_t*>(text), static_cast<DWORD>(std::strlen(text)));
    writeAll(output, crLf, sizeof crLf);
    return static_cast<int>(ExitCode::failed);
}
