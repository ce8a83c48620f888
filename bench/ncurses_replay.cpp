// The reference for the bytes-to-the-terminal figure: draws a sequence of
// 80x25 screens with ncurses, which sends only what its own optimiser finds
// changed since the last refresh.
//
//   ncurses_replay GRIDS_FILE
//
// The file holds one block per screen: a line "G row column visible" for
// the cursor (0-based), then 25 lines of 80 cells, each cell written as
// "codepoint,fg,bg,flags" in hex/decimal (fg, bg: colour numbers, -1 for
// the terminal's default; flags: 1 bold, 2 blink, 4 reverse). The first
// screen is drawn at once; each further one after a byte arrives on
// standard input, and one byte more ends the program, so that whoever
// drives it can count the bytes each screen took.
#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

constexpr int rows = 25;
constexpr int columns = 80;

struct GridCell {
    unsigned codePoint = ' ';
    int foreground = -1;
    int background = -1;
    int flags = 0;
};

struct Grid {
    int cursorRow = 0;
    int cursorColumn = 0;
    int cursorVisible = 1;
    GridCell cells[rows][columns];
};

bool readGrid(FILE* in, Grid& grid) {
    if (std::fscanf(in, " G %d %d %d", &grid.cursorRow, &grid.cursorColumn, &grid.cursorVisible) != 3) {
        return false;
    }
    for (auto& row : grid.cells) {
        for (GridCell& cell : row) {
            if (std::fscanf(in, " %x,%d,%d,%d", &cell.codePoint, &cell.foreground, &cell.background, &cell.flags) !=
                4) {
                return false;
            }
        }
    }
    return true;
}

attr_t attributesOf(const GridCell& cell) {
    attr_t attributes = A_NORMAL;
    if ((cell.flags & 1) != 0) attributes |= A_BOLD;
    if ((cell.flags & 2) != 0) attributes |= A_BLINK;
    if ((cell.flags & 4) != 0) attributes |= A_REVERSE;
    return attributes;
}

void draw(const Grid& grid) {
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const GridCell& cell = grid.cells[row][column];
            const wchar_t text[2] = {static_cast<wchar_t>(cell.codePoint), L'\0'};
            const int pair = alloc_pair(cell.foreground, cell.background);
            cchar_t drawn;
            setcchar(&drawn, text, attributesOf(cell), static_cast<short>(pair), nullptr);
            mvadd_wch(row, column, &drawn);
        }
    }
    move(grid.cursorRow, grid.cursorColumn);
    curs_set(grid.cursorVisible != 0 ? 1 : 0);
    refresh();
}

void waitForByte() {
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) < 0) {
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    FILE* in = std::fopen(argv[1], "r");
    if (in == nullptr) return 2;
    std::vector<Grid> grids;
    for (Grid grid; readGrid(in, grid);) grids.push_back(grid);
    std::fclose(in);

    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    start_color();
    use_default_colors();
    for (size_t i = 0; i < grids.size(); ++i) {
        if (i > 0) waitForByte();
        draw(grids[i]);
    }
    waitForByte();
    endwin();
    return 0;
}
