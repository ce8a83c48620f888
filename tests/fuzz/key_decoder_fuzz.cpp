// Random terminal input for the key decoder: bytes fed in random pieces,
// with the ends of reads and the lone-Esc timeout at random points and the
// events drained now and then, in UTF-8 or in a set of one byte a
// character. The decoder must never crash, hang or report a key event
// that is neither a press nor a modifier.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/posix/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TypedCharacters typed{};
    typed.utf8 = size == 0 || (data[0] & 1) == 0;
    for (int byte = 0; byte < 128; ++byte)
        typed.byteCode[byte] = static_cast<uint8_t>(byte % 3 == 0 ? 0 : 128 + byte);
    KeyDecoder decoder{typed};
    size_t at = 0;
    while (at < size) {
        // Each piece starts with a control byte: the piece's length, and
        // whether it ends a read, and whether a timeout and a drain follow.
        const uint8_t control = data[at++];
        const size_t length = control & 0x1F;
        const size_t count = length < size - at ? length : size - at;
        decoder.feed(data + at, count);
        at += count;
        if ((control & 0x80) != 0) decoder.endOfRead();
        if ((control & 0x20) != 0 && decoder.pending()) decoder.timeout();
        if ((control & 0x40) != 0) {
            KeyEvent event{};
            while (decoder.next(event)) {
                if (event.kind != KeyEvent::Kind::press && event.kind != KeyEvent::Kind::modifierOnly) std::abort();
            }
        }
    }
    decoder.timeout();
    if (decoder.pending()) std::abort(); // a timeout decides everything held
    return 0;
}
