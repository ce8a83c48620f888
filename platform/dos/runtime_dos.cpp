// What the compiler may call on its own behind freestanding code: block
// copies and fills for large objects, and the entries of abstract
// classes' tables. No C library exists here, so they are ours. The fills
// and copies are string instructions, so the compiler cannot turn them
// back into calls of themselves.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    void* d = to;
    asm volatile("cld\n\trep movsb" : "+D"(d), "+S"(from), "+c"(count) : : "memory");
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    if (to <= from) return memcpy(to, from, count);
    uint8_t* d = static_cast<uint8_t*>(to) + count - 1;
    const uint8_t* s = static_cast<const uint8_t*>(from) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return to;
}

void* memset(void* to, int value, size_t count) {
    void* d = to;
    asm volatile("cld\n\trep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

// A pure virtual function called during construction: a programming
// slip with no report to give; the machine stops rather than run on.
[[noreturn]] void __cxa_pure_virtual() {
    for (;;) asm volatile("hlt");
}

// Nothing of the program is destroyed at its end: DOS takes the memory back.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;
}
