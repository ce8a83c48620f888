// The character set a command speaks: that of its locale, which is ours,
// since it gets our environment. The emulator reads UTF-8 and the keys
// typed ahead are made in UTF-8; in any other set the command's output
// and its keys are converted on their way, by iconv.
#pragma once
#include <iconv.h>
#include <stddef.h>

#include <string>

class CommandCharacters {
public:
    // The set named, or with nullptr the locale's as the environment gives
    // it, looked up now: a command's start pays for it, the program's does
    // not. UTF-8 needs no converter, nor does the C locale's ASCII, whose
    // bytes beyond it commands write as UTF-8 if at all; a set iconv does
    // not know is taken as UTF-8 as well.
    explicit CommandCharacters(const char* codeset = nullptr);
    ~CommandCharacters();
    CommandCharacters(const CommandCharacters&) = delete;
    CommandCharacters& operator=(const CommandCharacters&) = delete;

    bool converts() const { return converts_; }
    // The command's output in UTF-8, into utf8 (replaced). A character cut
    // off at the end waits for the rest; a byte that is no character of
    // the set shows as U+FFFD.
    void decodeOutput(const char* bytes, size_t count, std::string& utf8);
    // Keys made in UTF-8 as the command's set spells them; a character the
    // set has not is dropped, as no key of its terminal could send it.
    std::string encodeKeys(const std::string& utf8);
    // The keys the command left, read in its set, in UTF-8; a byte that is
    // no character is dropped. The output has been decoded by then.
    std::string decodeKeys(const std::string& bytes);

private:
    enum class Invalid { replaced, dropped };
    static void convert(iconv_t converter, const char* bytes, size_t count, std::string& out, Invalid invalid,
                        std::string* held);

    iconv_t fromSet_ = reinterpret_cast<iconv_t>(-1); // to UTF-8
    iconv_t toSet_ = reinterpret_cast<iconv_t>(-1);
    bool converts_ = false;
    std::string held_; // the start of a character the output cut off
};
