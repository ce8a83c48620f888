// Random bytes as the file name given to appendLine. An accepted name must
// come out as a full path that never climbs above the root, holds only
// upper-case 8.3 components free of the refused characters, fits in 128
// characters, and reads back as itself when it is made full once more.
// A refused or accepted name must give all its string space back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/file_name.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool isRefusedCharacter(uint8_t c) { return c < 32 || std::strchr("+,:;<=>[]|\"*?", c) != nullptr; }

bool isSeparator(uint8_t c) { return c == '\\' || c == '/'; }

// One component of the full path: "NAME" or "NAME.EXT", upper case.
void checkComponent(const uint8_t* bytes, size_t length) {
    check(length > 0);
    const uint8_t* dot = static_cast<const uint8_t*>(std::memchr(bytes, '.', length));
    const size_t base = dot == nullptr ? length : static_cast<size_t>(dot - bytes);
    check(base >= 1 && base <= 8);
    if (dot != nullptr) {
        const size_t extension = length - base - 1;
        check(extension >= 1 && extension <= 3);
        check(std::memchr(dot + 1, '.', extension) == nullptr);
    }
    for (size_t i = 0; i < length; ++i) {
        check(!isRefusedCharacter(bytes[i]) && !isSeparator(bytes[i]) && !(bytes[i] >= 'a' && bytes[i] <= 'z'));
    }
}

void checkComponents(const Text& components) {
    const uint8_t* bytes = components.bytes();
    size_t start = 0;
    for (size_t i = 0; i <= components.length(); ++i) {
        if (i < components.length() && bytes[i] != '\\') continue;
        if (components.length() > 0) checkComponent(bytes + start, i - start);
        start = i + 1;
    }
}

// The name as the user would type the full path back in.
size_t spelledOut(const FilePath& path, uint8_t* out) {
    size_t count = 0;
    out[count++] = path.drive;
    out[count++] = ':';
    if (path.fromRoot) out[count++] = '\\';
    for (uint16_t i = 0; i < path.levelsUp; ++i) {
        std::memcpy(out + count, "..\\", 3);
        count += 3;
    }
    // A name ending in a separator is refused, so ".." stands last bare.
    if (path.levelsUp > 0 && path.components.empty()) --count;
    // An empty name has no bytes at all (a null pointer), which memcpy may not be given.
    if (!path.components.empty()) std::memcpy(out + count, path.components.bytes(), path.components.length());
    return count + path.components.length();
}

// Spelled out, the full path of a name not from the root lacks only the
// "\" of the current directory, whose own folders do not count.
void checkFits(const FilePath& path) {
    uint8_t spelled[2 + 1 + 3 * FilePath::maxFullLength + FilePath::maxFullLength];
    const size_t count = spelledOut(path, spelled);
    check(count + (path.fromRoot ? 0 : 1) <= FilePath::maxFullLength);
}

void checkRoundTrip(const FilePath& path) {
    uint8_t spelled[2 + 1 + 3 * FilePath::maxFullLength + FilePath::maxFullLength];
    const size_t count = spelledOut(path, spelled);
    FilePath again;
    check(normaliseFileName(Text(spelled, count), 'C', again) == NameVerdict::ok);
    check(again.drive == path.drive && again.fromRoot == path.fromRoot && again.levelsUp == path.levelsUp &&
          again.components == path.components);
}

// Past the drive, an accepted name held none of the refused characters.
void checkNameWasClean(const uint8_t* data, size_t size) {
    const bool hasDrive = size >= 2 && data[1] == ':';
    for (size_t i = hasDrive ? 2 : 0; i < size; ++i) check(!isRefusedCharacter(data[i]));
}

void checkAccepted(const uint8_t* data, size_t size, const FilePath& path) {
    check(path.drive >= 'A' && path.drive <= 'Z');
    check(!(path.fromRoot && path.levelsUp > 0));
    checkFits(path);
    checkComponents(path.components);
    checkNameWasClean(data, size);
    checkRoundTrip(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const size_t freeBefore = stringSpaceFree();
    {
        const Text name(data, size);
        FilePath path;
        const NameVerdict verdict = normaliseFileName(name, 'C', path);
        check((verdict == NameVerdict::empty) == (size == 0));
        if (verdict == NameVerdict::ok) checkAccepted(data, size, path);
    }
    check(stringSpaceFree() == freeBefore);
    return 0;
}
