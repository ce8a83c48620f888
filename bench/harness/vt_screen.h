// The benchmarks' terminal: libvterm's screen of 80x25, fed with what a
// program wrote, for checking the screens the benchmarks timed and for
// handing the very same screens to the references. It is fed after a
// timed stretch, never during one.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include <vterm.h>

namespace bench {

// A cell as the references are handed it: colours as palette numbers
// (-1 the terminal's default), flags 1 bold, 2 blink, 4 reverse.
struct GridCell {
    uint32_t codePoint = ' ';
    int foreground = -1;
    int background = -1;
    int flags = 0;
    bool operator==(const GridCell&) const = default;
};

class VtScreen {
public:
    VtScreen();
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void feed(std::string_view bytes);
    // The row's text in UTF-8, trailing blanks left out; rows from 0.
    std::string rowText(int row) const;
    bool contains(std::string_view text) const;
    int rowWith(std::string_view text) const; // -1: none
    GridCell cell(int row, int column) const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursor_visible_; }
    std::string dump() const;
    // The rows scrolled off the top, oldest first, the last `scrollbackKept`
    // of them; as rowText gives them.
    const std::deque<std::string>& scrollback() const { return scrollback_; }
    static constexpr size_t scrollbackKept = 1000;

private:
    static int onProperty(VTermProp property, VTermValue* value, void* user);
    static int onPushLine(int cols, const VTermScreenCell* cells, void* user);

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursor_visible_ = true;
    std::deque<std::string> scrollback_;
};

// Bytes that are all the screen's own answers: what xterm sends for the
// primary device attributes request; like xterm, nothing for the
// keyboard-protocol query.
constexpr std::string_view deviceAttributesQuery = "\x1b[c";
constexpr std::string_view deviceAttributesAnswer = "\x1b[?64;1;2;6;9;15;18;21;22c";

} // namespace bench
