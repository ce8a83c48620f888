#include "platform/dos/system_dos.h"

#include "console/failure.h"
#include "platform/dos/display_dos.h"
#include "platform/dos/machine_dos.h"

namespace {

struct OwnVector {
    uint8_t number;
    void (*handler)();
};

// In the order they go in; they come out in the reverse order.
const OwnVector ownVectors[DosTakeover::vectorCount] = {
    {0x00, dos_divide_handler}, {0x24, dos_critical_error_handler}, {0x23, dos_control_c_handler},
    {0x1B, dos_break_handler},  {0x1C, dos_tick_handler},           {0x09, dos_keyboard_handler},
};

uint32_t readVector(uint8_t number) {
    const DosRegisters found = dos::dosFunction(static_cast<uint16_t>(0x3500 | number));
    return static_cast<uint32_t>(found.es) << 16 | found.bx;
}

void writeVector(uint8_t number, uint32_t farPointer) {
    DosRegisters registers;
    registers.ax = static_cast<uint16_t>(0x2500 | number);
    registers.dx = static_cast<uint16_t>(farPointer & 0xFFFF);
    // DS:DX is the handler, and dos_call keeps DS ours: a handler of
    // another segment goes in through the BIOS vector table instead.
    const uint16_t segment = static_cast<uint16_t>(farPointer >> 16);
    if (segment == dos_code_segment()) {
        dos::call(dos::dosService, registers);
        return;
    }
    asm volatile("cli" : : : "memory");
    dos::copyOut(0, static_cast<uint16_t>(number * 4), &farPointer, 4);
    asm volatile("sti" : : : "memory");
}

uint32_t ours(void (*handler)()) {
    return static_cast<uint32_t>(dos_code_segment()) << 16 | dos::offsetOf(reinterpret_cast<const void*>(handler));
}

uint8_t breakChecking() { return static_cast<uint8_t>(dos::dosFunction(0x3300).dx & 0xFF); }
void setBreakChecking(uint8_t on) { dos::dosFunction(0x3301, 0, 0, on); }

// Standard input or output is the console when DOS says it is a device
// and that device is the console's input or output.
bool isConsole(uint16_t handle, uint16_t consoleBit) {
    const DosRegisters info = dos::dosFunction(0x4400, handle);
    constexpr uint16_t isDevice = 0x80;
    return !info.carry() && (info.dx & isDevice) != 0 && (info.dx & consoleBit) != 0;
}

constexpr uint16_t environmentSegmentAt = 0x2C;
constexpr uint16_t longestValue = 255;

} // namespace

void DosTakeover::takeOver() {
    if (taken_) return;
    for (uint8_t i = 0; i < vectorCount; ++i) previous_[i] = readVector(ownVectors[i].number);
    for (uint8_t i = 0; i < vectorCount; ++i) {
        if (ownVectors[i].handler == dos_keyboard_handler) dos_previous_keyboard_handler = previous_[i];
        if (ownVectors[i].handler == dos_tick_handler) dos_previous_tick_handler = previous_[i];
    }
    for (const OwnVector& vector : ownVectors) writeVector(vector.number, ours(vector.handler));
    userBreakChecking_ = breakChecking();
    setBreakChecking(0);
    taken_ = true;
}

void DosTakeover::giveBack() {
    if (!taken_) return;
    setBreakChecking(userBreakChecking_);
    for (uint8_t i = vectorCount; i-- > 0;) writeVector(ownVectors[i].number, previous_[i]);
    taken_ = false;
}

uint32_t DosClock::ticks() const { return dos_tick_count; }

int32_t DosClock::msUntilTick(uint32_t tick) const {
    const auto ahead = static_cast<int32_t>(tick - ticks());
    if (ahead <= 0) return 0;
    if (ahead > INT32_MAX / tick_ms) return INT32_MAX;
    return ahead * tick_ms;
}

// The environment block: strings "NAME=value", each ending in a zero byte,
// and an empty string after the last.
bool DosEnvironment::find(const char* name, Text& value) const {
    const uint16_t segment = dos::pspWord(environmentSegmentAt);
    if (segment == 0) return false;
    uint16_t at = 0;
    while (dos::peekByte(segment, at) != 0) {
        uint16_t i = 0;
        while (name[i] != '\0' &&
               dos::peekByte(segment, static_cast<uint16_t>(at + i)) == static_cast<uint8_t>(name[i]))
            ++i;
        const bool match = name[i] == '\0' && dos::peekByte(segment, static_cast<uint16_t>(at + i)) == '=';
        uint16_t end = at;
        while (dos::peekByte(segment, end) != 0) ++end;
        if (match) {
            const uint16_t from = static_cast<uint16_t>(at + i + 1);
            uint8_t bytes[longestValue];
            uint16_t count = static_cast<uint16_t>(end - from);
            if (count > longestValue) count = longestValue; // longer than any DOS path or command line
            dos::copyIn(bytes, segment, from, count);
            value = Text(bytes, count);
            return true;
        }
        at = static_cast<uint16_t>(end + 1);
    }
    return false;
}

DosProcess::DosProcess(DosDisplay& display, DosTakeover& takeover)
    : display_(display), takeover_(takeover), inputRedirected_(!isConsole(0, 0x01)),
      outputRedirected_(!isConsole(1, 0x02)) {}

void DosProcess::writeStandardOutput(const uint8_t* bytes, uint16_t count) {
    while (count > 0) {
        const DosRegisters done = dos::dosFunction(0x4000, 1, count, dos::offsetOf(bytes));
        if (done.carry() || done.ax == 0) return; // a full disk takes no more
        bytes += done.ax;
        count = static_cast<uint16_t>(count - done.ax);
    }
}

void DosProcess::restoreConsole(Position cursor) {
    display_.giveBack(cursor);
    takeover_.giveBack();
}

void DosProcess::exitProcess(uint8_t code) {
    dos::dosFunction(static_cast<uint16_t>(0x4C00 | code));
    for (;;) asm volatile("hlt");
}

// A divide fault in Portalix's own code: reported as a failure like any other.
extern "C" void dos_divide_fault() { raiseFailure(Failure::illegalFunctionCall, FailureSite::here()); }
