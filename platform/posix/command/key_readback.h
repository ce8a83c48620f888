// What a command left unread in its terminal's input, turned back into
// the keys that sent it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "console/services.h"

// The bytes as the user's terminal sends keys; a line feed stands for the
// Enter that the terminal's input processing turned into one. Whatever
// does not fit is dropped, as a full keyboard buffer drops keys.
void decodeUnreadKeys(const uint8_t* bytes, size_t count, bool enterBecameLineFeed,
                      CommandKeys& keys);
