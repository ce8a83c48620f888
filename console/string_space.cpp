#include "console/string_space.h"

// A first-fit heap of blocks, each behind a header with its payload size
// and whether it is in use. A release only marks its block free; the
// allocation whose walk reaches a free block merges it with the free
// blocks that follow before it measures it, so the arena never fragments
// into unusable crumbs after the many short-lived texts of a run.
namespace {

struct BlockHeader {
    size_t size; // payload bytes, a multiple of the header alignment
    bool used;
};

constexpr size_t headerSize = sizeof(BlockHeader);
constexpr size_t capacity = PORTALIX_STRING_SPACE_BYTES;

alignas(BlockHeader) uint8_t arena[capacity];
bool formatted = false;

BlockHeader* headerAt(size_t offset) { return reinterpret_cast<BlockHeader*>(arena + offset); }

size_t roundUp(size_t count) {
    const size_t unit = alignof(BlockHeader);
    return (count + unit - 1) / unit * unit;
}

void formatOnce() {
    if (formatted) return;
    formatted = true;
    *headerAt(0) = BlockHeader{capacity - headerSize, false};
}

void mergeFollowing(BlockHeader* block) {
    uint8_t* const arenaEnd = arena + capacity;
    for (;;) {
        uint8_t* next = reinterpret_cast<uint8_t*>(block) + headerSize + block->size;
        if (next >= arenaEnd) return;
        BlockHeader* following = reinterpret_cast<BlockHeader*>(next);
        if (following->used) return;
        block->size += headerSize + following->size;
    }
}

void split(BlockHeader* block, size_t size) {
    if (block->size < size + headerSize + alignof(BlockHeader)) return;
    uint8_t* rest = reinterpret_cast<uint8_t*>(block) + headerSize + size;
    *reinterpret_cast<BlockHeader*>(rest) = BlockHeader{block->size - size - headerSize, false};
    block->size = size;
}

} // namespace

uint8_t* string_space::allocate(size_t count) {
    formatOnce();
    const size_t size = roundUp(count == 0 ? 1 : count);
    for (size_t offset = 0; offset < capacity;) {
        BlockHeader* block = headerAt(offset);
        if (!block->used) mergeFollowing(block);
        if (!block->used && block->size >= size) {
            split(block, size);
            block->used = true;
            return arena + offset + headerSize;
        }
        offset += headerSize + block->size;
    }
    return nullptr;
}

void string_space::release(uint8_t* bytes) {
    if (bytes == nullptr) return;
    BlockHeader* block = reinterpret_cast<BlockHeader*>(bytes - headerSize);
    block->used = false;
}

// A run of free blocks counts as the one block an allocation will make of
// it, the headers between them included, so the figure does not depend on
// the order in which texts were given back.
size_t string_space::freeBytes() {
    formatOnce();
    size_t total = 0;
    bool previousFree = false;
    for (size_t offset = 0; offset < capacity;) {
        const BlockHeader* block = headerAt(offset);
        if (!block->used) total += block->size + (previousFree ? headerSize : 0);
        previousFree = !block->used;
        offset += headerSize + block->size;
    }
    return total;
}
