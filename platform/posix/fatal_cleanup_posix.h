// Work that must be done before a signal ends the program, such as
// putting back a file left half-written: one piece of work at a time,
// set and cleared by whoever owns it, run by the fatal-signal handler.
#pragma once

namespace fatal_cleanup {

using Work = void (*)();

// nullptr clears it. The work may only make calls safe in a signal handler.
void set(Work work);
// From the handler of a signal that ends the program.
void run();

} // namespace fatal_cleanup
