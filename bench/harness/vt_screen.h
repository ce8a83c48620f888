// The benchmarks' terminal is the tests' reference screen: libvterm's
// screen of 80x25, fed with what a program wrote, for checking the screens
// the benchmarks timed and for handing the very same screens to the
// references. It is fed after a timed stretch, never during one.
#pragma once
#include <string_view>

#include "tests/common/reference_screen.h"

namespace bench {

using GridCell = ReferenceCell;
using VtScreen = ReferenceScreen;

// Bytes that are all the screen's own answers: what xterm sends for the
// primary device attributes request; like xterm, nothing for the
// keyboard-protocol query.
constexpr std::string_view deviceAttributesQuery = "\x1b[c";
constexpr std::string_view deviceAttributesAnswer = "\x1b[?64;1;2;6;9;15;18;21;22c";

} // namespace bench
