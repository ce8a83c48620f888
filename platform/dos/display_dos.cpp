#include "platform/dos/display_dos.h"

#include "platform/dos/machine_dos.h"

namespace {

static_assert(sizeof(Cell) == 2, "a cell must be laid out as the adapter's character and attribute");

constexpr uint16_t rowBytes = Screen::columns * sizeof(Cell);
constexpr uint8_t monochromeMode = 7;
constexpr uint16_t hiddenShape = 0x2000; // start line bit 5: no cursor at all

// The BIOS data area: the video mode, the active page and where it starts.
constexpr uint16_t videoModeAt = 0x49;
constexpr uint16_t pageStartAt = 0x4E;
constexpr uint16_t activePageAt = 0x62;

DosRegisters cursorState(uint8_t page) {
    DosRegisters registers;
    registers.ax = 0x0300;
    registers.bx = static_cast<uint16_t>(page << 8);
    return dos::call(dos::videoService, registers);
}

} // namespace

DosDisplay::DosDisplay() {
    readAdapter();
    startShape_ = cursorState(page_).cx;
}

void DosDisplay::readAdapter() {
    monochrome_ = dos::peekByte(dos::biosDataSegment, videoModeAt) == monochromeMode;
    segment_ = monochrome_ ? 0xB000 : 0xB800;
    pageOffset_ = dos::peekWord(dos::biosDataSegment, pageStartAt);
    page_ = dos::peekByte(dos::biosDataSegment, activePageAt);
}

uint16_t DosDisplay::rowOffset(uint8_t row) const {
    return static_cast<uint16_t>(pageOffset_ + (row - 1) * rowBytes);
}

// The whole grid every time: 4000 bytes are copied faster than the cells
// that changed could be found.
void DosDisplay::present(const Screen& screen, CursorView cursor) {
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        dos::copyOut(segment_, rowOffset(row), &screen.cell(row, 1), rowBytes);
    }
    if (cursor.shape != CursorShape::hidden) setPosition(cursor.position);
    setShape(shapeOf(cursor.shape));
}

void DosDisplay::beep() {
    DosRegisters registers;
    registers.ax = 0x0E07; // the teletype rings the bell and leaves the cursor where it is
    registers.bx = static_cast<uint16_t>(page_ << 8);
    dos::call(dos::videoService, registers);
}

void DosDisplay::loadScreen(Screen& screen) const {
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        dos::copyIn(&screen.cellAt(row, 1), segment_, rowOffset(row), rowBytes);
    }
}

Position DosDisplay::cursorPosition() const {
    const uint16_t at = cursorState(page_).dx;
    uint8_t row = static_cast<uint8_t>((at >> 8) + 1);
    uint8_t column = static_cast<uint8_t>((at & 0xFF) + 1);
    if (row > Screen::rows) row = Screen::rows;
    if (column > Screen::columns) column = Screen::columns;
    return Position{row, column};
}

void DosDisplay::retake() {
    readAdapter();
    shownShape_ = noShape;
    shownPosition_ = Position{0, 0};
}

void DosDisplay::giveBack(Position cursor) {
    setPosition(cursor);
    setShape(startShape_);
}

// Underline in overwrite mode, the lower half of the cell in insert mode,
// in the scan lines of the adapter's character box.
uint16_t DosDisplay::shapeOf(CursorShape shape) const {
    switch (shape) {
    case CursorShape::underline: return monochrome_ ? 0x0B0C : 0x0607;
    case CursorShape::lowerHalf: return monochrome_ ? 0x060C : 0x0407;
    case CursorShape::hidden: break;
    }
    return hiddenShape;
}

void DosDisplay::setShape(uint16_t shape) {
    if (shape == shownShape_) return;
    DosRegisters registers;
    registers.ax = 0x0100;
    registers.cx = shape;
    dos::call(dos::videoService, registers);
    shownShape_ = shape;
}

void DosDisplay::setPosition(Position position) {
    if (position.row == shownPosition_.row && position.column == shownPosition_.column) return;
    DosRegisters registers;
    registers.ax = 0x0200;
    registers.bx = static_cast<uint16_t>(page_ << 8);
    registers.dx = static_cast<uint16_t>(((position.row - 1) << 8) | (position.column - 1));
    dos::call(dos::videoService, registers);
    shownPosition_ = position;
}
