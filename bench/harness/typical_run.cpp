/*
 * Plays a fixed table of key presses to the program and records, for each step, how many bytes
 * came back and what the screen then held. A step ends when its text is on the screen and the
 * output has gone quiet, or on quiet alone when it names no text. Byte counts are differences in
 * the length of session.output, so the session must be fresh for the first step to count from the
 * very start.
 */
#include "bench/harness/typical_run.h"

#include <unistd.h>

namespace bench {

namespace {

struct StepKeys {
    const char* name;
    std::vector<std::string_view> keys;
    std::string_view shows; // empty: quiet ends the step
};

// Built once and handed out by reference, so the elements keep their addresses; typicalRun relies
// on that to recognise the last step.
const std::vector<StepKeys>& steps() {
    static const std::vector<StepKeys> all = {
        {"keys x x: main menu", {"x", "x"}, mainMenuMark},
        {"2: level menu", {"2"}, ""},
        {"1", {"1"}, ""},
        {"5", {"5"}, ""},
        {"Enter: main menu", {enter}, mainMenuMark},
        {"5: options menu", {"5"}, ""},
        {"3", {"3"}, ""},
        {"Enter: more-parameters prompt", {enter}, ""},
        {"N: main menu", {"N"}, mainMenuMark},
        {"1: launch, closing screen, end", {"1"}, closingMark},
    };
    return all;
}

} // namespace

Grid gridOf(const VtScreen& screen) {
    Grid grid;
    grid.cursorRow = screen.cursorRow();
    grid.cursorColumn = screen.cursorColumn();
    grid.cursorVisible = screen.cursorVisible();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) grid.cells[row][column] = screen.cell(row, column);
    }
    return grid;
}

std::vector<Step> typicalRun(Session& session, const std::function<void()>& on_step) {
    std::vector<Step> out;
    if (!session.readUntil([&] { return session.screen.contains(welcomeMark); })) {
        cannotMeasure("no welcome screen:\n" + session.screen.dump());
    }
    session.readUntilQuiet(200);
    out.push_back({"start: welcome screen", session.output.size(), gridOf(session.screen)});
    for (const StepKeys& step : steps()) {
        // Taken before the keys go out, so that everything sent in reply counts towards this step.
        const size_t before = session.output.size();
        for (size_t i = 0; i < step.keys.size(); ++i) {
            // Keys of one step go out 50 ms apart, not in a single burst.
            if (i > 0) usleep(50000);
            session.send(step.keys[i]);
        }
        const bool last = &step == &steps().back();
        if (!step.shows.empty() && !session.readUntil([&] { return session.screen.contains(step.shows); })) {
            cannotMeasure(std::string("step ") + step.name + ": not shown:\n" + session.screen.dump());
        }
        // The last step reads until the program ends, so its count takes in the closing output
        // even after a pause longer than 200 ms.
        if (last) session.readToEnd(30000);
        else session.readUntilQuiet(200);
        out.push_back({step.name, session.output.size() - before, gridOf(session.screen)});
        // Runs between steps, while the program waits for its next key; after the last step the
        // wait for its end is already over.
        if (on_step) on_step();
    }
    return out;
}

} // namespace bench
