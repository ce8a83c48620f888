// What a command left unread in its terminal's input, turned back into
// the keys that sent it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "console/services.h"

// The emulator's answers to the command's requests go into the same
// input as the keys. Those the command left unread are taken out, each
// where it stands whole, in the order given, so that no answer is ever
// taken for keys.
void removeAnswers(std::string& unread, const std::vector<std::string>& answers);

// The bytes as the user's terminal sends keys; a line feed stands for the
// Enter that the terminal's input processing turned into one. Whatever
// does not fit is dropped, as a full keyboard buffer drops keys.
void decodeUnreadKeys(const uint8_t* bytes, size_t count, bool enterBecameLineFeed, CommandKeys& keys);
