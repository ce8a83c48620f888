// The PC's text screen as Portalix's display: the cells go straight into
// the adapter's memory (B800h, B000h on a monochrome adapter, at the
// active page), the cursor is set through the video BIOS. The screen is
// taken as it is found: its mode, its cells and its cursor.
#pragma once
#include <stdint.h>

#include "console/screen.h"
#include "console/services.h"

class DosDisplay final : public Display {
public:
    // Reads the mode, the page and the cursor as the user left them.
    DosDisplay();

    void present(const Screen& screen, CursorView cursor) override;
    void beep() override;

    // The cells as they stand on the screen now.
    void loadScreen(Screen& screen) const;
    // Where the BIOS has the cursor now.
    Position cursorPosition() const;
    // Another program had the screen: its mode, page and cursor are read
    // anew, and the next present sets the cursor whatever it was.
    void retake();
    // The cursor at the given cell, with the shape it had at start.
    void giveBack(Position cursor);

private:
    void readAdapter();
    void setShape(uint16_t shape);
    void setPosition(Position position);
    uint16_t shapeOf(CursorShape shape) const;
    uint16_t rowOffset(uint8_t row) const;

    static constexpr uint16_t noShape = 0xFFFF;

    uint16_t segment_ = 0xB800;
    uint16_t pageOffset_ = 0;
    uint8_t page_ = 0;
    bool monochrome_ = false;
    uint16_t startShape_ = 0x0607;
    uint16_t shownShape_ = noShape;
    Position shownPosition_{0, 0};
};
