/*
 * Builds Windows paths from parsed PC names and measures folder depth, on strings alone.
 * windowsPathOf joins a start folder and the path's components; both it and folderDepth first
 * strip the folder's closing separators, so that a root and a deeper folder have the same form.
 */
#include "platform/windows/path_mapping.h"

#include "platform/windows/wide_text.h"

namespace {

// The current folder without a separator at its end, "D:" for the root.
std::wstring withoutTrailingSeparator(std::wstring folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

// The folder levels up from folder, never above its drive's root.
std::wstring climb(std::wstring folder, uint16_t levels) {
    for (uint16_t up = 0; up < levels; ++up) {
        const size_t cut = folder.find_last_of(L"\\/");
        // One level up from "D:\GAMES" cuts at index 2 and leaves "D:". A further level finds no
        // separator and stops there.
        if (cut == std::wstring::npos || cut < 2) break;
        folder.erase(cut);
    }
    return folder;
}

constexpr const char* deviceNames[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
constexpr const char* numberedDevices[] = {"COM", "LPT"};

bool sameName(const uint8_t* name, uint16_t length, const char* device) {
    uint16_t i = 0;
    for (; i < length && device[i] != '\0'; ++i) {
        if (name[i] != static_cast<uint8_t>(device[i])) return false;
    }
    // Both must end together: "CO" and "CONS" do not match "CON".
    return i == length && device[i] == '\0';
}

bool isDeviceName(const uint8_t* name, uint16_t length) {
    for (const char* device : deviceNames) {
        if (sameName(name, length, device)) return true;
    }
    // COM and LPT need exactly one digit from 1 to 9 after them, so "COM1" is a device, "COM0" and
    // "COM10" are not.
    if (length != 4 || name[3] < '1' || name[3] > '9') return false;
    for (const char* device : numberedDevices) {
        if (sameName(name, 3, device)) return true;
    }
    return false;
}

} // namespace

// The components are in capitals already.
bool namesDevice(const Text& components) {
    // In "GAMES\NUL.TXT" the last component starts at 6 and its first dot is at 9, which leaves
    // "NUL" to compare.
    uint16_t start = 0;
    for (uint16_t i = 0; i < components.length(); ++i) {
        if (components[i] == '\\') start = static_cast<uint16_t>(i + 1);
    }
    uint16_t end = start;
    while (end < components.length() && components[end] != '.') ++end;
    return isDeviceName(components.bytes() + start, static_cast<uint16_t>(end - start));
}

std::wstring windowsPathOf(const FilePath& path, const std::wstring& currentFolder) {
    std::wstring start;
    if (path.fromRoot) {
        start = std::wstring(1, static_cast<wchar_t>(path.drive)) + L":";
    } else {
        // From "D:\GAMES\DOOM" with one level up, the component "SAVE" gives "D:\GAMES\SAVE".
        start = climb(withoutTrailingSeparator(currentFolder), path.levelsUp);
    }
    return start + L"\\" + wideFromText(path.components);
}

uint16_t folderDepth(const std::wstring& currentFolder) {
    const std::wstring folder = withoutTrailingSeparator(currentFolder);
    uint16_t depth = 0;
    // Starts behind the drive's colon and counts separators. The root, stripped to "D:", has none
    // and gives 0.
    for (size_t i = 2; i < folder.size(); ++i) {
        if (folder[i] == L'\\' || folder[i] == L'/') ++depth;
    }
    return depth;
}
