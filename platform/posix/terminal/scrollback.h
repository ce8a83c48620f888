// The scrollback above the grid: where rows that a command scrolls off
// the top of the screen go, as they would on a terminal of its own.
#pragma once
#include <stddef.h>

#include "console/screen.h"

// One row of the grid as it left the top of the screen.
struct GridRow {
    Cell cells[Screen::columns]{};
};

class Scrollback {
public:
    // rows, oldest first, left the top of the grid after what the display
    // shows now; they go above it, before the next frame.
    virtual void scrollOff(const GridRow* rows, size_t count) = 0;

protected:
    ~Scrollback() = default;
};
