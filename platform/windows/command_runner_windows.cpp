/*
 * Runs the interpreter as a child process in this console and waits, without a time limit, for it
 * to end. The console and the keys typed ahead are lent first, and the console is taken back
 * afterwards whether or not the process started, so the caller's screen and cursor are refreshed
 * on both paths.
 */
#include "platform/windows/command_runner_windows.h"

#include <windows.h>

#include <string>

#include "platform/windows/console_windows.h"
#include "platform/windows/keyboard_windows.h"
#include "platform/windows/system_windows.h"
#include "platform/windows/wide_text.h"

namespace {

// The interpreter in double quotes, so a path with blanks is one name,
// then the tail as cmd.exe reads it after its name.
std::wstring commandLineOf(const Text& interpreter, const Text& tail) {
    std::wstring line = L"\"" + wideFromText(interpreter) + L"\"";
    // With the tail /C dir the line becomes "cmd.exe" /C dir; an empty tail adds no blank.
    if (!tail.empty()) line += L" " + wideFromText(tail);
    return line;
}

CommandStart failedStart(DWORD error) {
    const bool memory = error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY ||
                        error == ERROR_COMMITMENT_LIMIT;
    return memory ? CommandStart::outOfMemory : CommandStart::cannotStart;
}

} // namespace

CommandStart WindowsCommandRunner::run(const Text& interpreter, const Text& tail, Screen& screen, Position& cursor,
                                       CommandKeys& keys) {
    std::wstring line = commandLineOf(interpreter, tail);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};

    console_.handToCommand(screen.attribute());
    keyboard_.handOver(keys.entries, keys.count);
    keys.count = 0;
    events_.setCommandRunning(true);
    // CreateProcessW may write into its command line, so it gets the buffer of a local string.
    const bool started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != 0;
    // Read at once, before later calls can replace the thread's last error.
    const DWORD error = started ? ERROR_SUCCESS : GetLastError();
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    events_.setCommandRunning(false);
    console_.takeBack(screen, cursor);
    return started ? CommandStart::started : failedStart(error);
}
