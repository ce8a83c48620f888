// MS-DOS file names made full: the drive, where the name starts, and its
// components in their upper-case 8.3 form. The host's own folders above
// the current directory are not part of a FilePath; the file system adds
// them, so the length limit counts only what the user's name amounts to.
#pragma once
#include <stdint.h>

#include "console/text.h"

struct FilePath {
    static constexpr uint16_t maxFullLength = 128;

    uint8_t drive = 'C';   // 'A' to 'Z'
    bool fromRoot = false; // else from the drive's current directory
    // ".." steps out of the current directory (names not from the root).
    uint16_t levelsUp = 0;
    // e.g. "GAMES\DOOM\PARAMS.TXT"; empty names the starting directory itself.
    Text components{};
};

enum class NameVerdict : uint8_t {
    ok,
    empty, // "Bad file name or number"
    bad,   // "Bad file name"
};

// Turns name into path, taking currentDrive where the name gives none.
// Whether the drive exists and whether ".." climbs above the root from the
// current directory are the file system's to answer, not the name's.
NameVerdict normaliseFileName(const Text& name, uint8_t currentDrive, FilePath& path,
                              FailureSite site = FailureSite::here());
