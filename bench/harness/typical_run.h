// The typical run the byte count and the memory figure follow: the
// welcome screen, two keys, the main menu, level 15, options 3, N, Run
// (through COMMAND.COM and the game's stand-in), the closing screen.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "bench/harness/session.h"

namespace bench {

struct Grid {
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = false;
    GridCell cells[rows][columns]{};
};
Grid gridOf(const VtScreen& screen);

struct Step {
    std::string name;
    size_t bytes = 0; // what Portalix sent for it
    Grid grid;        // the screen after it
};

// Walks the run on a session that has just started; on_step after each step.
std::vector<Step> typicalRun(Session& session, const std::function<void()>& on_step = {});

} // namespace bench
