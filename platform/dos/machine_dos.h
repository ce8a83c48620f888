// The PC under DOS as the back ends see it: the BIOS and DOS services
// called with a full register set, memory of other segments, and the
// state that the interrupt handlers of interrupts_dos.S share with us.
// Everything of Portalix lives in one 64 KiB segment, so a near pointer
// is an offset in it and the segment is dos_code_segment().
#pragma once
#include <stdint.h>

struct DosRegisters {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
    uint16_t es = 0;
    uint8_t flags = 0; // the low byte of FLAGS after the service

    bool carry() const { return (flags & 0x01) != 0; }
    bool zero() const { return (flags & 0x40) != 0; }
};

extern "C" {
void dos_call(uint8_t vector, DosRegisters* registers);
void dos_far_copy(uint16_t toSegment, uint16_t toOffset, uint16_t fromSegment, uint16_t fromOffset, uint16_t count);
uint16_t dos_code_segment();
void dos_idle();

// The handlers, and what they leave for us.
void dos_keyboard_handler();
void dos_tick_handler();
void dos_break_handler();
void dos_control_c_handler();
void dos_critical_error_handler();
void dos_divide_handler();
[[noreturn]] void dos_divide_fault();

extern uint32_t dos_previous_keyboard_handler;
extern uint32_t dos_previous_tick_handler;
extern volatile uint32_t dos_tick_count;
extern volatile uint16_t dos_critical_error; // 0, or 100h + the error code of INT 24h
extern volatile uint8_t dos_key_went_down;
extern volatile uint8_t dos_break_pressed;
}

namespace dos {

inline constexpr uint8_t videoService = 0x10;
inline constexpr uint8_t keyboardService = 0x16;
inline constexpr uint8_t dosService = 0x21;
inline constexpr uint16_t biosDataSegment = 0x0040;

inline DosRegisters call(uint8_t vector, DosRegisters registers) {
    dos_call(vector, &registers);
    return registers;
}

inline DosRegisters dosFunction(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    DosRegisters registers;
    registers.ax = ax;
    registers.bx = bx;
    registers.cx = cx;
    registers.dx = dx;
    return call(dosService, registers);
}

// The offset of an object of ours in our segment.
inline uint16_t offsetOf(const volatile void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

inline void copyIn(void* to, uint16_t segment, uint16_t offset, uint16_t count) {
    dos_far_copy(dos_code_segment(), offsetOf(to), segment, offset, count);
}

inline void copyOut(uint16_t segment, uint16_t offset, const void* from, uint16_t count) {
    dos_far_copy(segment, offset, dos_code_segment(), offsetOf(from), count);
}

inline uint8_t peekByte(uint16_t segment, uint16_t offset) {
    uint8_t value = 0;
    copyIn(&value, segment, offset, 1);
    return value;
}

inline uint16_t peekWord(uint16_t segment, uint16_t offset) {
    uint16_t value = 0;
    copyIn(&value, segment, offset, 2);
    return value;
}

inline void pokeWord(uint16_t segment, uint16_t offset, uint16_t value) { copyOut(segment, offset, &value, 2); }

// The PSP is the start of our own segment.
inline uint16_t pspWord(uint16_t offset) { return peekWord(dos_code_segment(), offset); }

} // namespace dos
