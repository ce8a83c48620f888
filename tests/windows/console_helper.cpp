// The Windows suite's helper, one program in two parts.
//
// console_helper.exe PORT [--user-console] COMMAND...: runs inside the console that
// wineconsole opens. It titles the console "portalix-test-PORT", connects
// to the harness on 127.0.0.1:PORT and
// answers each request byte 'd' with the console's state and its top
// 80x25 cells (ReadConsoleOutputW), while COMMAND (normally
// "cmd /c RUNTEST.CMD") runs in the same console; afterwards it stays, so
// the console and its last screen remain readable. The answer is 24
// little-endian 32-bit numbers (cursor column, row, visibility, size;
// buffer columns, rows; window left, top, right, bottom; input mode,
// output mode, text attributes, the command's state: 0 running, 1 ended;
// its exit code; then the same nine of the state as the helper found it
// at its start, before the command: cursor visibility and size, buffer
// columns and rows, window width and height, input mode, output mode,
// text attributes), then per cell its UTF-16 character and its
// attributes, 16 bits each. A request 'r', a letter and a count puts that
// letter key into the console's input as held down for that many repeats,
// and is answered 'r'. With --user-console it first makes the
// console unlike the program's own (a 120x300 buffer in a 100x30 window,
// a large cursor, white on blue, line input with echo), as a user's might be.
//
// Under any other name (DOOM2.EXE, CHOCOLATE-DOOM.EXE, ...) it is a
// stand-in for that program: it writes its command line after its own
// name to ARGS.TXT in the current folder, says it ran, and ends.
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr SHORT columns = 80;
constexpr SHORT rows = 25;

struct ConsoleState {
    CONSOLE_SCREEN_BUFFER_INFO buffer{};
    CONSOLE_CURSOR_INFO cursor{};
    DWORD inputMode = 0;
    DWORD outputMode = 0;
};

struct Command {
    HANDLE process = nullptr;
    ConsoleState found{};
};

ConsoleState readState() {
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    ConsoleState state;
    GetConsoleScreenBufferInfo(output, &state.buffer);
    GetConsoleCursorInfo(output, &state.cursor);
    GetConsoleMode(input, &state.inputMode);
    GetConsoleMode(output, &state.outputMode);
    CloseHandle(output);
    CloseHandle(input);
    return state;
}

bool sendAll(SOCKET link, const char* bytes, int count) {
    while (count > 0) {
        const int sent = send(link, bytes, count, 0);
        if (sent <= 0) return false;
        bytes += sent;
        count -= sent;
    }
    return true;
}

void put32(std::string& out, int64_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string dump(const Command& command) {
    // The cells first, then the cursor: Portalix sets a frame's cursor
    // before its cells, so new cells come with their own cursor.
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    CHAR_INFO cells[columns * rows] = {};
    SMALL_RECT region{0, 0, columns - 1, rows - 1};
    ReadConsoleOutputW(output, cells, COORD{columns, rows}, COORD{0, 0}, &region);
    CloseHandle(output);
    const ConsoleState now = readState();
    DWORD exitCode = STILL_ACTIVE;
    if (command.process != nullptr) GetExitCodeProcess(command.process, &exitCode);

    const ConsoleState& found = command.found;
    const CONSOLE_SCREEN_BUFFER_INFO& b = now.buffer;
    const CONSOLE_SCREEN_BUFFER_INFO& f = found.buffer;
    const int64_t header[24] = {b.dwCursorPosition.X,
                                b.dwCursorPosition.Y,
                                now.cursor.bVisible ? 1 : 0,
                                static_cast<int64_t>(now.cursor.dwSize),
                                b.dwSize.X,
                                b.dwSize.Y,
                                b.srWindow.Left,
                                b.srWindow.Top,
                                b.srWindow.Right,
                                b.srWindow.Bottom,
                                now.inputMode,
                                now.outputMode,
                                b.wAttributes,
                                exitCode == STILL_ACTIVE ? 0 : 1,
                                static_cast<int64_t>(exitCode),
                                found.cursor.bVisible ? 1 : 0,
                                static_cast<int64_t>(found.cursor.dwSize),
                                f.dwSize.X,
                                f.dwSize.Y,
                                f.srWindow.Right - f.srWindow.Left + 1,
                                f.srWindow.Bottom - f.srWindow.Top + 1,
                                found.inputMode,
                                found.outputMode,
                                f.wAttributes};
    std::string out;
    for (int64_t value : header) put32(out, value);
    for (const CHAR_INFO& cell : cells) {
        const auto character = static_cast<uint16_t>(cell.Char.UnicodeChar);
        out += static_cast<char>(character & 0xFF);
        out += static_cast<char>(character >> 8);
        out += static_cast<char>(cell.Attributes & 0xFF);
        out += static_cast<char>(cell.Attributes >> 8);
    }
    return out;
}

SOCKET connectTo(int port) {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return INVALID_SOCKET;
    const SOCKET link = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(link, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return INVALID_SOCKET;
    return link;
}

// The command in a job that ends with this helper, so nothing it started
// outlives the session.
bool startCommand(const wchar_t* commandLine, Command& command) {
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job != nullptr) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
    CloseHandle(process.hThread);
    command.process = process.hProcess;
    return true;
}

// Everything after the program's own name and the blanks behind it.
const wchar_t* afterFirstArgument(const wchar_t* line, int arguments) {
    for (int skipped = 0; skipped < arguments; ++skipped) {
        bool quoted = false;
        while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
            if (*line == L'"') quoted = !quoted;
            ++line;
        }
        while (*line == L' ' || *line == L'\t') ++line;
    }
    return line;
}

void makeUserConsole() {
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    SetConsoleScreenBufferSize(output, COORD{120, 300});
    SMALL_RECT window{0, 0, 99, 29};
    SetConsoleWindowInfo(output, TRUE, &window);
    CONSOLE_CURSOR_INFO cursor{50, TRUE};
    SetConsoleCursorInfo(output, &cursor);
    SetConsoleTextAttribute(output, 0x1F);
    SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_EXTENDED_FLAGS |
                              ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
    CloseHandle(output);
    CloseHandle(input);
}

// A letter key held down as the console reports it when its repeats come
// faster than they are read: one key-down record with their count.
void holdKey(char letter, int repeats) {
    const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD records[2]{};
    for (INPUT_RECORD& record : records) {
        record.EventType = KEY_EVENT;
        KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        key.wVirtualKeyCode = static_cast<WORD>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
        key.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(key.wVirtualKeyCode, MAPVK_VK_TO_VSC));
        key.uChar.UnicodeChar = static_cast<WCHAR>(letter);
        key.wRepeatCount = 1;
    }
    records[0].Event.KeyEvent.bKeyDown = TRUE;
    records[0].Event.KeyEvent.wRepeatCount = static_cast<WORD>(repeats);
    DWORD written = 0;
    WriteConsoleInputW(input, records, 2, &written);
    CloseHandle(input);
}

int serve(int port, bool userConsole, const wchar_t* commandLine) {
    const SOCKET link = connectTo(port);
    if (link == INVALID_SOCKET) return 2;
    // The harness finds the window by this title.
    SetConsoleTitleW((L"portalix-test-" + std::to_wstring(port)).c_str());
    if (userConsole) makeUserConsole();
    Command command;
    command.found = readState();
    if (!startCommand(commandLine, command)) {
        sendAll(link, "!", 1);
        return 3;
    }
    char request = 0;
    while (recv(link, &request, 1, 0) == 1) {
        if (request == 'r') {
            char key[2] = {};
            if (recv(link, key, 2, MSG_WAITALL) != 2) break;
            holdKey(key[0], static_cast<unsigned char>(key[1]));
            if (!sendAll(link, "r", 1)) break;
            continue;
        }
        if (request != 'd') continue;
        const std::string answer = dump(command);
        if (!sendAll(link, answer.data(), static_cast<int>(answer.size()))) break;
    }
    return 0; // the harness went away: the job ends what the command left
}

// What a stand-in leaves: its arguments as the interpreter passed them.
int standIn(const wchar_t* ownName) {
    const wchar_t* arguments = afterFirstArgument(GetCommandLineW(), 1);
    FILE* file = _wfopen(L"ARGS.TMP", L"wb");
    if (file != nullptr) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, arguments, -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
        if (length > 1) WideCharToMultiByte(CP_UTF8, 0, arguments, -1, bytes.data(), length, nullptr, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        MoveFileExW(L"ARGS.TMP", L"ARGS.TXT", MOVEFILE_REPLACE_EXISTING);
    }
    std::wprintf(L"%ls stand-in ran\n", ownName);
    return 0;
}

} // namespace

int main() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p != L'\0'; ++p) {
        if (*p == L'\\' || *p == L'/') name = p + 1;
    }
    std::wstring base(name);
    for (wchar_t& c : base) c = static_cast<wchar_t>(towupper(c));
    if (base != L"CONSOLE_HELPER.EXE") {
        const size_t dot = base.rfind(L'.');
        return standIn(base.substr(0, dot).c_str());
    }
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr || count < 3) return 1;
    const int port = _wtoi(argv[1]);
    const bool userConsole = std::wstring(argv[2]) == L"--user-console";
    return serve(port, userConsole, afterFirstArgument(GetCommandLineW(), userConsole ? 3 : 2));
}
