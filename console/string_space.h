// The string space: one fixed arena from which every text's bytes are taken.
// Its size is set per platform; a 16-bit build has far less room.
#pragma once
#include <stddef.h>
#include <stdint.h>

#ifndef PORTALIX_STRING_SPACE_BYTES
#define PORTALIX_STRING_SPACE_BYTES 131072
#endif

namespace string_space {
// Room for count bytes, or nullptr when no free block is large enough.
uint8_t* allocate(size_t count);
void release(uint8_t* bytes);
size_t freeBytes();
} // namespace string_space
