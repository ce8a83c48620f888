#include "platform/dos/command_runner_dos.h"

#include "platform/dos/display_dos.h"
#include "platform/dos/keyboard_dos.h"
#include "platform/dos/machine_dos.h"
#include "platform/dos/system_dos.h"

namespace {

constexpr uint16_t longestPath = 127;
// The PSP keeps 128 bytes of tail: the length byte, at most 126
// characters and the carriage return.
constexpr uint16_t longestTail = 126;
constexpr uint8_t carriageReturn = 13;
constexpr uint16_t notEnoughMemory = 8;

// EXEC's parameter block: the environment to copy (0: ours), the command
// tail and the two file control blocks for the new program's PSP, each a
// far pointer as offset and segment.
struct ExecBlock {
    uint16_t environment = 0;
    uint16_t tailOffset = 0;
    uint16_t tailSegment = 0;
    uint16_t firstFcbOffset = 0;
    uint16_t firstFcbSegment = 0;
    uint16_t secondFcbOffset = 0;
    uint16_t secondFcbSegment = 0;
};

// An unopened file control block: the default drive and a blank name, as
// an interpreter given only switches would find it.
struct BlankFcb {
    uint8_t bytes[37] = {0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

// The tail as DOS has it: its length, the bytes, and a carriage return
// that the length does not count. Only for a tail of at most longestTail
// characters: run starts no command with a longer one.
struct CommandTail {
    uint8_t bytes[1 + longestTail + 1] = {};

    explicit CommandTail(const Text& tail) {
        bytes[0] = static_cast<uint8_t>(tail.length());
        for (uint16_t i = 0; i < tail.length(); ++i) bytes[1 + i] = tail[i];
        bytes[1 + tail.length()] = carriageReturn;
    }
};

bool copyPath(const Text& interpreter, char (&path)[longestPath + 1]) {
    if (interpreter.length() > longestPath) return false;
    for (uint16_t i = 0; i < interpreter.length(); ++i) path[i] = static_cast<char>(interpreter[i]);
    path[interpreter.length()] = '\0';
    return true;
}

DosRegisters execute(const char* path, const CommandTail& tail) {
    const uint16_t segment = dos_code_segment();
    BlankFcb first;
    BlankFcb second;
    ExecBlock block;
    block.tailOffset = dos::offsetOf(tail.bytes);
    block.tailSegment = segment;
    block.firstFcbOffset = dos::offsetOf(first.bytes);
    block.firstFcbSegment = segment;
    block.secondFcbOffset = dos::offsetOf(second.bytes);
    block.secondFcbSegment = segment;
    DosRegisters registers;
    registers.ax = 0x4B00;
    registers.dx = dos::offsetOf(path);
    registers.bx = dos::offsetOf(&block);
    registers.es = segment;
    return dos::call(dos::dosService, registers);
}

} // namespace

// Portalix keeps only the memory of its own segment from the start on, so
// there is nothing to give back before the command or to take back after.
CommandStart DosCommandRunner::run(const Text& interpreter, const Text& tail, Screen& screen, Position& cursor,
                                   CommandKeys& keys) {
    char path[longestPath + 1] = {};
    if (!copyPath(interpreter, path)) return CommandStart::cannotStart; // DOS could not name it either
    // "/C " and a command of 124 characters make 127. Cut to 126, the game
    // would miss the line's last character; without the blank, DOSBox's
    // shell does not see its /C. So such a command is not started at all.
    if (tail.length() > longestTail) return CommandStart::cannotStart;
    const CommandTail dosTail(tail);

    // The keys wait in the BIOS buffer, where the command reads them and
    // where those it leaves are read again afterwards.
    keyboard_.handOver(keys.entries, keys.count);
    keys.count = 0;
    takeover_.giveBack();
    const DosRegisters outcome = execute(path, dosTail);
    takeover_.takeOver();
    keyboard_.forgetKeyDowns();

    display_.retake();
    display_.loadScreen(screen);
    cursor = display_.cursorPosition();
    if (!outcome.carry()) return CommandStart::started;
    return outcome.ax == notEnoughMemory ? CommandStart::outOfMemory : CommandStart::cannotStart;
}
