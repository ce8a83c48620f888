// portalix-doom2.exe, the game starter on Windows: DOOM2.CMD beside
// portalix.exe hands it the game's arguments (cmd.exe finds DOOM2.CMD,
// and the DOS game's DOOM2.EXE in the same folder must not be this). It runs
// the engine in the same console and waits, so that it can say how a game
// that failed ended.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/starter/game_start.h"
#include "tools/starter/file_system_host.h"
#include "tools/starter/host_folders.h"

namespace {

std::string utf8Of(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<size_t>(size - 1));
    return text;
}

std::wstring wideOf(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1) return {};
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
    wide.resize(static_cast<size_t>(size - 1));
    return wide;
}

bool isPlainFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(wideOf(path)), error);
}

// The folder of this program, where the zip puts the engine too.
std::string ownFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return utf8Of(std::filesystem::path(path).parent_path().c_str());
}

// One argument as the C run time of the engine splits its command line
// again: quoted when it holds blanks, backslashes doubled before a quote.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// What the system says of error, with the command line's length when
// that was too long (32,767 characters at most).
std::string startFailure(DWORD error, size_t characters) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? utf8Of(text) : "error " + std::to_string(error);
    if (text != nullptr) LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    if (error == ERROR_FILENAME_EXCED_RANGE)
        reason += " (the command line is " + std::to_string(characters) + " characters)";
    return reason;
}

class WindowsStarterHost final : public starter::FileSystemStarterHost {
public:
    std::optional<std::string> variable(const char* name) const override {
        const wchar_t* value = _wgetenv(wideOf(name).c_str());
        if (value == nullptr || *value == L'\0') return std::nullopt;
        return utf8Of(value);
    }

    // A name with or without its .exe: beside this program, in the current
    // folder, then on PATH; a path as it is.
    std::optional<std::string> findProgram(const std::string& name) const override {
        const bool path = name.find_first_of("/\\:") != std::string::npos;
        std::vector<std::string> folders = {ownFolder(), "."};
        const auto onPath = variable("PATH");
        for (std::string& folder : starter::splitFolderList(onPath ? *onPath : "", ';')) folders.push_back(folder);
        if (path) folders = {""};
        for (const std::string& folder : folders) {
            for (const std::string& spelling : {name, name + ".exe"}) {
                const std::string candidate = folder.empty() ? spelling : folder + "\\" + spelling;
                if (isPlainFile(candidate)) return candidate;
            }
        }
        return std::nullopt;
    }

    starter::Ending run(const std::string& program, const std::vector<std::string>& arguments) override {
        std::wstring line = quoted(wideOf(program));
        for (const std::string& argument : arguments) line += L" " + quoted(wideOf(argument));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(wideOf(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &process)) {
            return starter::Ending{starter::Ending::How::notStarted, 0, startFailure(GetLastError(), line.size())};
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return starter::Ending{starter::Ending::How::exited, code, {}};
    }

    void say(const std::string& line) override { std::fprintf(stderr, "DOOM2: %s\n", line.c_str()); }
};

std::string windowsRoot(char drive) { return std::string(1, drive) + ":/"; }

char currentDrive() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    if (length >= 2 && folder[1] == L':' && folder[0] >= L'a' && folder[0] <= L'z')
        return static_cast<char>(folder[0] - L'a' + 'A');
    return length >= 2 && folder[1] == L':' ? static_cast<char>(folder[0]) : 'C';
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(utf8Of(argv[i]));
    WindowsStarterHost host;
    const starter::HostRules rules{starter::HostRoots{windowsRoot, currentDrive()}, ';', {}};
    return starter::startGame(arguments, host, rules);
}
