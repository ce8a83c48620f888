// Any bytes as a compiled terminfo entry (as a file under $TERMINFO may
// hold): the reader must never read outside them, crash or hang, and a
// string capability it hands out always ends inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/posix/terminal/terminfo_parameters.h"
#include "platform/posix/terminal/terminfo_posix.h"

namespace {

// Standard capabilities of every kind, those beyond the table of most
// entries included, and extended ones.
const char* const strings[] = {"bel", "cup", "setaf", "setab", "csr", "ind", "OTG1", "kUP5", "Ss", "Se", "XM", "zz"};
const char* const numbers[] = {"colors", "cols", "lines", "OTdN", "U8", "RGB"};
const char* const flags[] = {"bce", "am", "OTNL", "XT", "AX", "Tc"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    terminfo::Entry entry;
    if (!entry.loadBytes(reinterpret_cast<const char*>(data), size)) return 0;
    size_t total = 0;
    for (const char* name : strings) {
        const char* value = entry.string(name);
        if (value == nullptr) continue;
        total += std::strlen(value);
        // The parameters filled in, as a frame would: the formatter reads
        // nothing but the pattern and stops at its end.
        total += terminfo::fill(value, 17, 42).size();
    }
    for (const char* name : numbers) {
        if (entry.number(name) < -1) std::abort();
    }
    for (const char* name : flags) total += entry.flag(name) ? 1 : 0;
    return total == static_cast<size_t>(-1) ? 1 : 0;
}
