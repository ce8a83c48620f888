// Shell scripts run as the command through the pseudo-terminal runner, with
// keys typed ahead, keys typed while they run (written when a frame shows
// a text), and the screen and the keys given back afterwards.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/command/command_runner_posix.h"
#include "platform/posix/terminal/key_decoder.h"

namespace command_run {

inline Text text(const std::string& s) { return Text(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

inline std::string rowOf(const Screen& screen, uint8_t row) {
    std::string out;
    for (uint8_t column = 1; column <= Screen::columns; ++column) {
        out += static_cast<char>(screen.cell(row, column).character);
    }
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

inline bool screenShows(const Screen& screen, const std::string& part) {
    for (uint8_t row = 1; row <= Screen::rows; ++row) {
        if (rowOf(screen, row).find(part) != std::string::npos) return true;
    }
    return false;
}

// Keys as the decoder makes them from what a terminal sends.
inline std::vector<KeyPress> keysOf(const std::string& bytes, const TypedCharacters& typed = TypedCharacters{}) {
    KeyDecoder decoder(typed);
    decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (decoder.pending()) decoder.timeout();
    std::vector<KeyPress> keys;
    for (KeyEvent event{}; decoder.next(event);) keys.push_back(event.key);
    return keys;
}

inline std::string describe(const std::vector<KeyPress>& keys) {
    std::string out;
    for (const KeyPress& key : keys) out += std::to_string(key.charCode) + "/" + std::to_string(key.scanCode) + " ";
    return out;
}

// Each frame goes to onPresent, which may type, as a user does.
class WatchingDisplay final : public Display {
public:
    void present(const Screen& screen, CursorView) override {
        if (onPresent) onPresent(screen);
    }
    void beep() override {}

    std::function<void(const Screen&)> onPresent;
};

class CommandRunFixture : public ::testing::Test {
protected:
    CommandRunFixture() {
        char pattern[] = "/tmp/portalix-command-XXXXXX";
        folder_ = mkdtemp(pattern);
        if (pipe(typing_) != 0) typing_[0] = typing_[1] = -1;
    }
    ~CommandRunFixture() override {
        close(typing_[0]);
        close(typing_[1]);
        std::filesystem::remove_all(folder_);
    }

    // An interpreter made of a shell script. One left waiting for keys
    // that never come is ended after ten seconds: a test fails, not hangs.
    std::string script(const std::string& body) {
        const std::string path = folder_ + "/interpreter.sh";
        std::ofstream(path) << "#!/bin/sh\n(sleep 10; kill -9 $$) >/dev/null 2>&1 &\nwatchdog=$!\n"
                            << "trap 'kill $watchdog 2>/dev/null' EXIT\n"
                            << body << "\n";
        chmod(path.c_str(), 0755);
        return path;
    }
    // Once a frame shows the text (rows are read without their trailing
    // blanks), the bytes are typed, once.
    void typeWhenShown(const std::string& shown, const std::string& typed) {
        steps_.push_back(Step{shown, typed, false});
        display.onPresent = [this](const Screen& shownNow) {
            for (Step& step : steps_) {
                if (step.done || !screenShows(shownNow, step.shown)) continue;
                step.done = write(typing_[1], step.typed.data(), step.typed.size()) ==
                            static_cast<ssize_t>(step.typed.size());
                if (step.done) atTyping.push_back(shownNow);
                return;
            }
        };
    }
    bool allTyped() const {
        for (const Step& step : steps_) {
            if (!step.done) return false;
        }
        return true;
    }
    // unread holds the keys the command gave back; codeset, where given,
    // is the set the command speaks.
    CommandStart run(const std::string& body, const std::vector<KeyPress>& typed = {},
                     const char* codeset = nullptr) {
        PosixCommandRunner runner(display, typing_[0], -1, nullptr, nullptr, codeset);
        CommandKeys keys;
        for (const KeyPress& key : typed) keys.entries[keys.count++] = key;
        cursor = Position{1, 1};
        const CommandStart start = runner.run(text(script(body)), text(""), screen, cursor, keys);
        unread.assign(keys.entries, keys.entries + keys.count);
        return start;
    }

    WatchingDisplay display;
    Screen screen{};
    Position cursor{};
    std::vector<KeyPress> unread;
    std::vector<Screen> atTyping; // the screens shown as each step typed

private:
    struct Step {
        std::string shown;
        std::string typed;
        bool done = false;
    };
    std::string folder_;
    int typing_[2] = {-1, -1};
    std::vector<Step> steps_;
};

} // namespace command_run
