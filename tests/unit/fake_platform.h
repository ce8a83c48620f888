// Fakes for every back end of a run, and a fixture that builds a Console
// on them. Keys are a script: presses listed before the first pause count
// as typed ahead; a pause lets time pass on the fake clock. A wait with no
// key left in the script ends the test with OutOfKeys, and the end of the
// run (normal or not) comes back as Exited with its code.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/file_system.h"
#include "tests/unit/fake_file_system.h"

struct OutOfKeys {};
struct Exited {
    uint8_t code = 0;
};

// Where a piece of a run stopped: it came back, the run ended with an exit
// code, or it waits for a key the script does not have.
struct RunStop {
    enum class Kind : uint8_t { returned, ended, waitingForKey };
    Kind kind = Kind::returned;
    uint8_t code = 0; // the exit code, when ended

    bool operator==(const RunStop&) const = default;
};
inline constexpr RunStop returned{RunStop::Kind::returned, 0};
inline constexpr RunStop waitingForKey{RunStop::Kind::waitingForKey, 0};
inline constexpr RunStop endedWith(uint8_t code) { return RunStop{RunStop::Kind::ended, code}; }
inline std::ostream& operator<<(std::ostream& out, const RunStop& stop) {
    switch (stop.kind) {
    case RunStop::Kind::returned: return out << "returned";
    case RunStop::Kind::ended: return out << "ended with " << int(stop.code);
    case RunStop::Kind::waitingForKey: return out << "waiting for a key";
    }
    return out;
}

inline std::string str(const Text& text) {
    return std::string(reinterpret_cast<const char*>(text.bytes()), text.length());
}
inline Text text(const std::string& s) { return Text(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

class FakeClock final : public TickClock {
public:
    uint32_t ticks() const override { return static_cast<uint32_t>(elapsed_ms * 182 / 10000); }
    int32_t msUntilTick(uint32_t tick) const override {
        const int64_t start_ms = (static_cast<int64_t>(tick) * 10000 + 181) / 182;
        return start_ms > elapsed_ms ? static_cast<int32_t>(start_ms - elapsed_ms) : 0;
    }
    int64_t elapsed_ms = 0;
};

class FakeKeys final : public KeySource {
public:
    explicit FakeKeys(FakeClock& clock) : clock_(clock) {}

    void press(uint8_t charCode, uint8_t scanCode = 0) {
        script_.push_back(Step{KeyEvent{KeyEvent::Kind::press, KeyPress{charCode, scanCode}}, 0});
    }
    void type(const std::string& keys) {
        for (unsigned char c : keys) press(c, c == character::enter ? scan::enter : scan::none);
    }
    void modifier() { script_.push_back(Step{KeyEvent{KeyEvent::Kind::modifierOnly, {}}, 0}); }
    void pause(int32_t ms) { script_.push_back(Step{{}, ms}); }
    bool empty() const { return script_.empty(); }

    bool nextEvent(KeyEvent& event, int32_t timeout_ms) override;
    void discardTyped() override {
        while (!script_.empty() && script_.front().pause_ms == 0) script_.pop_front();
    }

private:
    struct Step {
        KeyEvent event;
        int32_t pause_ms = 0; // 0: the step is the event
    };
    FakeClock& clock_;
    std::deque<Step> script_;
};

inline bool FakeKeys::nextEvent(KeyEvent& event, int32_t timeout_ms) {
    for (;;) {
        if (script_.empty()) {
            if (timeout_ms == forever) throw OutOfKeys{};
            clock_.elapsed_ms += timeout_ms;
            return false;
        }
        Step& step = script_.front();
        if (step.pause_ms == 0) {
            event = step.event;
            script_.pop_front();
            return true;
        }
        if (timeout_ms != forever && timeout_ms < step.pause_ms) {
            clock_.elapsed_ms += timeout_ms;
            step.pause_ms -= timeout_ms;
            return false;
        }
        clock_.elapsed_ms += step.pause_ms;
        if (timeout_ms != forever) timeout_ms -= step.pause_ms;
        script_.pop_front();
    }
}

class FakeDisplay final : public Display {
public:
    void present(const Screen& screen, CursorView cursor) override {
        ++presents;
        lastCursor = cursor;
        shown = screen;
        frames.push_back(screen);
    }
    void beep() override { ++beeps; }

    int presents = 0;
    int beeps = 0;
    CursorView lastCursor{};
    Screen shown{};
    std::vector<Screen> frames; // every screen presented, in order
};

class FakeEnvironment final : public Environment {
public:
    bool find(const char* name, Text& value) const override {
        const auto it = variables.find(name);
        if (it == variables.end()) return false;
        value = text(it->second);
        return true;
    }
    std::map<std::string, std::string> variables;
};

// Records each command; a command may print into the screen and leave the
// cursor somewhere, as a real one does.
class FakeCommandRunner final : public CommandRunner {
public:
    struct Call {
        std::string interpreter;
        std::string tail;
        std::vector<uint8_t> typedAhead;
    };
    Text defaultInterpreter() const override { return "C:\\COMMAND.COM"; }
    CommandStart run(const Text& interpreter, const Text& tail, Screen& screen, Position& cursor,
                     CommandKeys& keys) override;

    std::vector<Call> calls;
    std::string output;           // written from the cursor, one cell a byte
    Position leaveCursorAt{0, 0}; // row 0: where the output ended
    size_t keysRead = 0;          // of the keys typed ahead; the rest comes back
    CommandStart result = CommandStart::started;
};

inline CommandStart FakeCommandRunner::run(const Text& interpreter, const Text& tail, Screen& screen,
                                           Position& cursor, CommandKeys& keys) {
    Call call{str(interpreter), str(tail), {}};
    for (uint16_t i = 0; i < keys.count; ++i) call.typedAhead.push_back(keys.entries[i].charCode);
    calls.push_back(call);
    const uint16_t read = keysRead < keys.count ? static_cast<uint16_t>(keysRead) : keys.count;
    for (uint16_t i = read; i < keys.count; ++i) keys.entries[i - read] = keys.entries[i];
    keys.count = static_cast<uint16_t>(keys.count - read);
    for (unsigned char c : output) {
        if (cursor.column > Screen::columns) cursor = Position{uint8_t(cursor.row + 1), 1};
        screen.cellAt(cursor.row, cursor.column).character = c;
        ++cursor.column;
    }
    if (cursor.column > Screen::columns) cursor.column = Screen::columns;
    if (leaveCursorAt.row != 0) cursor = leaveCursorAt;
    return result;
}

class FakeProcess final : public Process {
public:
    void writeStandardOutput(const uint8_t* bytes, uint16_t count) override {
        standardOutput.append(reinterpret_cast<const char*>(bytes), count);
    }
    bool inputRedirected() const override { return stdinRedirected; }
    bool outputRedirected() const override { return stdoutRedirected; }
    void restoreConsole(Position cursor) override {
        restored = true;
        restoredAt = cursor;
    }
    [[noreturn]] void exitProcess(uint8_t code) override { throw Exited{code}; }

    std::string standardOutput;
    bool stdinRedirected = false;
    bool stdoutRedirected = false;
    bool restored = false;
    Position restoredAt{};
};

// A failure raised where no console answers it (a bare text, a file
// service): thrown through the core so that the test can catch it.
struct Raised {
    Failure failure;
};

class ThrowingHandler final : public FailureHandler {
public:
    [[noreturn]] void fail(Failure failure, FailureSite) override { throw Raised{failure}; }
};

// A console on fakes, installed as the failure handler for the test.
class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() { installFailureHandler(&console); }
    ~ConsoleTest() override { installFailureHandler(nullptr); }

    // Runs body and says where it stopped.
    template <typename Body>
    RunStop stopOf(Body body) {
        try {
            body();
        } catch (const Exited& exited) {
            return endedWith(exited.code);
        } catch (const OutOfKeys&) {
            return waitingForKey;
        }
        return returned;
    }
    // Runs body and returns the exit code it ended with; fails the test
    // when body returns or runs out of keys instead.
    template <typename Body>
    uint8_t exitCodeOf(Body body) {
        const RunStop stop = stopOf(body);
        if (stop.kind == RunStop::Kind::ended) return stop.code;
        ADD_FAILURE() << "the run did not end but is " << stop;
        return 0xFF;
    }

    // One screen row as its characters, trailing blanks kept.
    std::string row(uint8_t number) const {
        std::string out;
        for (uint8_t column = 1; column <= Screen::columns; ++column)
            out += static_cast<char>(console.screen().cell(number, column).character);
        return out;
    }
    // One row with its trailing blanks cut, for golden screens.
    std::string trimmedRow(uint8_t number) const {
        std::string out = row(number);
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }
    // The first rows of the screen as golden text, one row a line.
    std::string rows(uint8_t first, uint8_t last) const {
        std::string out;
        for (uint8_t r = first; r <= last; ++r) out += trimmedRow(r) + "\n";
        return out;
    }
    // True when every cell of the rows has the attribute.
    bool rowsHaveAttribute(uint8_t first, uint8_t last, uint8_t attribute) const {
        for (uint8_t r = first; r <= last; ++r)
            for (uint8_t c = 1; c <= Screen::columns; ++c)
                if (console.screen().cell(r, c).attribute != attribute) return false;
        return true;
    }
    Position position() const { return console.screen().position(); }

    FakeClock clock;
    FakeKeys keys{clock};
    FakeDisplay display;
    FakeEnvironment environment;
    FakeCommandRunner commands;
    FakeFileSystem files;
    FakeProcess process;
    Console console{Platform{display, keys, clock, environment, commands, files, process}};
};

inline bool operator==(Position a, Position b) { return a.row == b.row && a.column == b.column; }
inline std::ostream& operator<<(std::ostream& out, Position p) {
    return out << "(" << int(p.row) << "," << int(p.column) << ")";
}
