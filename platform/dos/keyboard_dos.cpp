#include "platform/dos/keyboard_dos.h"

#include "platform/dos/machine_dos.h"
#include "platform/dos/system_dos.h"

namespace {

constexpr uint16_t keyboardFlags3At = 0x96;
constexpr uint8_t enhancedKeyboard = 0x10;
constexpr uint16_t bufferHeadAt = 0x1A;
constexpr uint16_t bufferTailAt = 0x1C;
constexpr uint16_t bufferStartAt = 0x80;
constexpr uint16_t bufferEndAt = 0x82;
constexpr uint16_t classicBufferStart = 0x1E; // where the first PCs keep it
constexpr uint16_t classicBufferEnd = 0x3E;

// Read and cleared in one instruction, so a key going down in between is
// not lost.
uint8_t takeFlag(volatile uint8_t& flag) {
    uint8_t value = 0;
    asm volatile("xchgb %0, %1" : "+q"(value), "+m"(flag) : : "memory");
    return value;
}

void interruptsOff() { asm volatile("cli" : : : "memory"); }
void interruptsOn() { asm volatile("sti" : : : "memory"); }

} // namespace

DosKeyboard::DosKeyboard(const TickClock& clock)
    : clock_(clock), enhanced_((dos::peekByte(dos::biosDataSegment, keyboardFlags3At) & enhancedKeyboard) != 0) {}

// The wait sleeps between interrupts; every key and every tick wakes it.
bool DosKeyboard::nextEvent(KeyEvent& event, int32_t timeout_ms) {
    const uint32_t start = clock_.ticks();
    const uint32_t waitTicks =
        timeout_ms > 0 ? static_cast<uint32_t>((timeout_ms + DosClock::tick_ms - 1) / DosClock::tick_ms) : 0;
    for (;;) {
        if (takeEvent(event)) return true;
        if (timeout_ms == 0) return false;
        if (timeout_ms != forever && clock_.ticks() - start >= waitTicks) return false;
        dos_idle();
    }
}

// A key that went down and left an entry is that entry; one that left
// none (Shift, Ctrl, Alt, a lock key) is a modifier alone.
bool DosKeyboard::takeEvent(KeyEvent& event) {
    const bool wentDown = takeFlag(dos_key_went_down) != 0;
    if (takeBuffered(event.key)) {
        event.kind = KeyEvent::Kind::press;
        return true;
    }
    if (!wentDown) return false;
    event.kind = KeyEvent::Kind::modifierOnly;
    event.key = KeyPress{};
    return true;
}

// The grey keys of the enhanced keyboard come with E0h for a character;
// Portalix knows them, like the BIOS's older services, as code 0.
bool DosKeyboard::takeBuffered(KeyPress& key) {
    DosRegisters registers;
    registers.ax = enhanced_ ? 0x1100 : 0x0100;
    if (dos::call(dos::keyboardService, registers).zero()) {
        if (takeFlag(dos_break_pressed) == 0) return false;
        key = KeyPress{0, scan::none}; // a BIOS that noted Ctrl-Break but stored nothing
        return true;
    }
    registers.ax = enhanced_ ? 0x1000 : 0x0000;
    const uint16_t entry = dos::call(dos::keyboardService, registers).ax;
    key = KeyPress{static_cast<uint8_t>(entry & 0xFF), static_cast<uint8_t>(entry >> 8)};
    if (key.charCode == character::greyKey && key.scanCode != 0) key.charCode = 0;
    if (key.charCode == 0 && key.scanCode == scan::none) takeFlag(dos_break_pressed);
    return true;
}

void DosKeyboard::discardTyped() {
    KeyPress key{};
    while (takeBuffered(key)) {
    }
    forgetKeyDowns();
}

void DosKeyboard::forgetKeyDowns() {
    takeFlag(dos_key_went_down);
    takeFlag(dos_break_pressed);
}

// Written straight into the buffer in the BIOS data area, with the
// keyboard interrupt held off, since not every BIOS can store a key.
void DosKeyboard::handOver(const KeyPress* keys, uint16_t count) {
    const uint16_t bios = dos::biosDataSegment;
    interruptsOff();
    uint16_t start = dos::peekWord(bios, bufferStartAt);
    uint16_t end = dos::peekWord(bios, bufferEndAt);
    if (start == 0 || end <= start) {
        start = classicBufferStart;
        end = classicBufferEnd;
    }
    const uint16_t head = dos::peekWord(bios, bufferHeadAt);
    uint16_t tail = dos::peekWord(bios, bufferTailAt);
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t next = static_cast<uint16_t>(tail + 2);
        if (next >= end) next = start;
        if (next == head) break; // full: the rest is lost, as when typing into a full buffer
        dos::pokeWord(bios, tail, static_cast<uint16_t>(keys[i].scanCode << 8 | keys[i].charCode));
        tail = next;
    }
    dos::pokeWord(bios, bufferTailAt, tail);
    interruptsOn();
}
