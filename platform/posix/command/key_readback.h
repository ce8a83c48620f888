// What a command left unread in its terminal's input, turned back into
// the keys that sent it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "console/services.h"

// The emulator's answers to the command's requests go into the same
// input as the keys, so everything written into it is noted here, the
// newest bytes of it, each as a key or as part of an answer.
class InputRecord {
public:
    // More than a terminal's input holds, so that all a command can leave
    // unread is among them.
    static constexpr size_t keptBytes = 8192;

    void noteKeys(const char* bytes, size_t count) { note(bytes, count, Mark::key); }
    void noteAnswer(const char* bytes, size_t count);

    // The keys among what the command left unread (read in its terminal's
    // modes, Enter as a line feed where enterBecameLineFeed), answers and
    // the rest of an answer it read in part taken out.
    std::string keysIn(const std::string& unread, bool enterBecameLineFeed) const;

private:
    enum class Mark : uint8_t { key, answerStart, answerRest };
    void note(const char* bytes, size_t count, Mark first);
    std::vector<std::string> answersBefore(size_t end) const;

    std::string bytes_;
    std::vector<Mark> marks_; // one for each of bytes_
};

// The bytes as the user's terminal sends keys; a line feed stands for the
// Enter that the terminal's input processing turned into one. Whatever
// does not fit is dropped, as a full keyboard buffer drops keys.
void decodeUnreadKeys(const uint8_t* bytes, size_t count, bool enterBecameLineFeed, CommandKeys& keys);
