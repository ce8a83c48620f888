// The command's character set, and its output and keys converted to and
// from the UTF-8 the emulator and the keys typed ahead are in.
#include "platform/posix/command/command_characters_posix.h"

#include <cerrno>
#include <utility>

#include "platform/posix/terminal/character_set_posix.h"

namespace {

const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);

} // namespace

CommandCharacters::CommandCharacters(const char* codeset) {
    const std::string set = codeset != nullptr ? std::string(codeset) : localeCharacterSet();
    if (set.empty() || needsNoConverter(set.c_str())) return;
    fromSet_ = iconv_open("UTF-8", set.c_str());
    toSet_ = iconv_open(set.c_str(), "UTF-8");
    converts_ = fromSet_ != noConverter && toSet_ != noConverter;
}

CommandCharacters::~CommandCharacters() {
    if (fromSet_ != noConverter) iconv_close(fromSet_);
    if (toSet_ != noConverter) iconv_close(toSet_);
}

void CommandCharacters::decodeOutput(const char* bytes, size_t count, std::string& utf8) {
    utf8.clear();
    if (held_.empty()) {
        convert(fromSet_, bytes, count, utf8, Invalid::replaced, &held_);
        return;
    }
    std::string joined = std::move(held_);
    held_.clear();
    joined.append(bytes, count);
    convert(fromSet_, joined.data(), joined.size(), utf8, Invalid::replaced, &held_);
}

// In a set that shifts between alphabets, each lot of keys starts from
// the set's first state and ends back in it.
std::string CommandCharacters::encodeKeys(const std::string& utf8) {
    std::string out;
    iconv(toSet_, nullptr, nullptr, nullptr, nullptr);
    convert(toSet_, utf8.data(), utf8.size(), out, Invalid::dropped, nullptr);
    char shiftBack[16];
    char* to = shiftBack;
    size_t toLeft = sizeof shiftBack;
    if (iconv(toSet_, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1)) {
        out.append(shiftBack, sizeof shiftBack - toLeft);
    }
    return out;
}

std::string CommandCharacters::decodeKeys(const std::string& bytes) {
    std::string out;
    iconv(fromSet_, nullptr, nullptr, nullptr, nullptr);
    convert(fromSet_, bytes.data(), bytes.size(), out, Invalid::dropped, nullptr);
    return out;
}

// Appends the conversion to out. A character cut off at the end goes to
// held where there is one, and is dropped where there is not.
void CommandCharacters::convert(iconv_t converter, const char* bytes, size_t count, std::string& out, Invalid invalid,
                                std::string* held) {
    char* from = const_cast<char*>(bytes);
    size_t fromLeft = count;
    while (fromLeft > 0) {
        char buffer[4096];
        char* to = buffer;
        size_t toLeft = sizeof buffer;
        const size_t result = iconv(converter, &from, &fromLeft, &to, &toLeft);
        const int error = errno;
        out.append(buffer, sizeof buffer - toLeft);
        if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
        if (error == EINVAL) {
            if (held != nullptr) held->assign(from, fromLeft);
            break;
        }
        // EILSEQ. Past a UTF-8 character the set has not, its other bytes
        // are no character either, and go the same way, one at a time.
        if (invalid == Invalid::replaced) out += "\xEF\xBF\xBD";
        ++from;
        --fromLeft;
    }
}
