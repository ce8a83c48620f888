#include "console/file_name.h"

NameVerdict normaliseFileName(const Text& name, uint8_t currentDrive, FilePath& path,
                              FailureSite) {
    path = FilePath{};
    path.drive = currentDrive;
    return name.empty() ? NameVerdict::empty : NameVerdict::bad;
}

uint16_t fullPathLength(const FilePath& path) {
    return static_cast<uint16_t>(3 + 3 * path.levelsUp + path.components.length());
}
