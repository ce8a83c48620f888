#include "console/file_name.h"

namespace {

constexpr uint16_t maxBase = 8;
constexpr uint16_t maxExtension = 3;
constexpr uint16_t maxShortForm = maxBase + 1 + maxExtension;

// Some bytes of a name, between two separators.
struct Span {
    const uint8_t* bytes = nullptr;
    uint16_t length = 0;
};

bool isSeparator(uint8_t c) { return c == '\\' || c == '/'; }
bool isLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

bool isForbidden(uint8_t c) {
    if (c < 32) return true;
    for (const char* p = "+,:;<=>[]|\"*?"; *p != '\0'; ++p) {
        if (c == static_cast<uint8_t>(*p)) return true;
    }
    return false;
}

bool isDot(Span s) { return s.length == 1 && s.bytes[0] == '.'; }
bool isDotDot(Span s) { return s.length == 2 && s.bytes[0] == '.' && s.bytes[1] == '.'; }

uint16_t dotIn(Span s) {
    uint16_t at = 0;
    while (at < s.length && s.bytes[at] != '.') ++at;
    return at;
}

// A base longer than 8 starts its extension at the ninth character, as
// though a dot stood there, so a real dot after it is a second dot.
bool isValidComponent(Span s) {
    if (isDot(s) || isDotDot(s)) return true;
    if (s.length == 0 || s.bytes[0] == '.') return false;
    const uint16_t dot = dotIn(s);
    for (uint16_t i = 0; i < s.length; ++i) {
        if (isForbidden(s.bytes[i])) return false;
        if (s.bytes[i] == '.' && i != dot) return false;
    }
    return dot == s.length || dot <= maxBase;
}

// The upper-case 8.3 form of a valid component; returns its length.
uint16_t writeShortForm(Span s, uint8_t* out) {
    const uint16_t dot = dotIn(s);
    const uint16_t baseEnd = dot < maxBase ? dot : maxBase;
    const uint16_t extensionStart = dot < s.length ? static_cast<uint16_t>(dot + 1) : baseEnd;
    const uint16_t rest = static_cast<uint16_t>(s.length - extensionStart);
    const uint16_t extensionEnd = static_cast<uint16_t>(extensionStart + (rest < maxExtension ? rest : maxExtension));
    uint16_t count = 0;
    for (uint16_t i = 0; i < baseEnd; ++i) out[count++] = upper(s.bytes[i]);
    if (extensionStart < extensionEnd) out[count++] = '.';
    for (uint16_t i = extensionStart; i < extensionEnd; ++i) out[count++] = upper(s.bytes[i]);
    return count;
}

uint16_t shortFormLength(Span s) {
    uint8_t scratch[maxShortForm];
    return writeShortForm(s, scratch);
}

// Walks the components of a path, last first. An empty path has none.
class ComponentsBackwards {
public:
    explicit ComponentsBackwards(Span path) : path_(path), end_(path.length), done_(path.length == 0) {}

    bool next(Span& component) {
        if (done_) return false;
        uint16_t start = end_;
        while (start > 0 && !isSeparator(path_.bytes[start - 1])) --start;
        component = Span{path_.bytes + start, static_cast<uint16_t>(end_ - start)};
        done_ = start == 0;
        end_ = static_cast<uint16_t>(start - (done_ ? 0 : 1));
        return true;
    }

private:
    Span path_;
    uint16_t end_ = 0;
    bool done_ = true;
};

bool allComponentsValid(Span path) {
    ComponentsBackwards walk(path);
    for (Span component; walk.next(component);) {
        if (!isValidComponent(component)) return false;
    }
    return true;
}

// What is left of the components once "." and ".." are resolved: the
// levels climbed above the start, and the length of the kept components
// joined by "\" (counted only as far as the limit needs).
struct Resolution {
    uint16_t levelsUp = 0;
    uint32_t keptLength = 0;
};

// Calls keep(component) for every component that survives, last first.
template <typename Keep>
Resolution resolve(Span path, Keep keep) {
    Resolution result;
    ComponentsBackwards walk(path);
    for (Span component; walk.next(component);) {
        if (isDot(component)) continue;
        if (isDotDot(component)) {
            ++result.levelsUp;
            continue;
        }
        if (result.levelsUp > 0) {
            --result.levelsUp;
            continue;
        }
        keep(component, result.keptLength);
        result.keptLength += shortFormLength(component) + (result.keptLength == 0 ? 0u : 1u);
    }
    return result;
}

uint32_t fullLength(bool fromRoot, Resolution r) {
    const uint32_t up = fromRoot ? 0u : 3u * r.levelsUp;
    return 3u + up - (r.keptLength == 0 && up > 0 ? 1u : 0u) + r.keptLength;
}

// Lays the kept components out right to left at the end of room; only
// for names already known to fit the limit.
Text joinedComponents(Span path, FailureSite site) {
    uint8_t room[FilePath::maxFullLength];
    uint16_t start = FilePath::maxFullLength;
    resolve(path, [&](Span component, uint32_t keptSoFar) {
        if (keptSoFar > 0) room[--start] = '\\';
        uint8_t shortForm[maxShortForm];
        const uint16_t count = writeShortForm(component, shortForm);
        for (uint16_t i = count; i > 0; --i) room[--start] = shortForm[i - 1];
    });
    return Text(room + start, FilePath::maxFullLength - start, site);
}

} // namespace

NameVerdict normaliseFileName(const Text& name, uint8_t currentDrive, FilePath& path, FailureSite site) {
    if (name.empty()) return NameVerdict::empty;
    Span rest{name.bytes(), name.length()};
    FilePath result;
    result.drive = currentDrive;
    if (rest.length >= 2 && rest.bytes[1] == ':' && isLetter(rest.bytes[0])) {
        result.drive = upper(rest.bytes[0]);
        rest = Span{rest.bytes + 2, static_cast<uint16_t>(rest.length - 2)};
    }
    result.fromRoot = rest.length > 0 && isSeparator(rest.bytes[0]);
    if (result.fromRoot) rest = Span{rest.bytes + 1, static_cast<uint16_t>(rest.length - 1)};
    if (!allComponentsValid(rest)) return NameVerdict::bad;

    const Resolution resolution = resolve(rest, [](Span, uint32_t) {});
    if (result.fromRoot && resolution.levelsUp > 0) return NameVerdict::bad;
    if (fullLength(result.fromRoot, resolution) > FilePath::maxFullLength) return NameVerdict::bad;
    result.levelsUp = resolution.levelsUp;
    result.components = joinedComponents(rest, site);
    path = static_cast<FilePath&&>(result);
    return NameVerdict::ok;
}
