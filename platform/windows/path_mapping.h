// Where a PC file name lands in the Windows file system: the drive letter
// is the drive's own, a relative name starts in that drive's current
// folder (as the console keeps one for every drive), and the file system
// itself ignores letter case. Pure code, for the file services.
#pragma once
#include <cstdint>
#include <string>

#include "console/file_name.h"

// The full Windows path of path, given the current folder of its drive in
// the form "D:\" or "D:\GAMES\DOOM" (only used for a relative name).
std::wstring windowsPathOf(const FilePath& path, const std::wstring& currentFolder);

// Whether the last component is one of the system's device names (CON,
// NUL, COM1, ... with or without an extension), which Windows takes in
// any folder.
bool namesDevice(const Text& components);

// How many folders deep a current folder such as "D:\GAMES\DOOM" lies: 2.
uint16_t folderDepth(const std::wstring& currentFolder);
