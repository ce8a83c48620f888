// The parameter language of terminfo's capabilities: a capability such as
// a cursor address or a colour with its numbers filled in, as tparm does
// (%p, %d and the other conversions, %i, %c, constants, arithmetic and
// logic, variables, %? %t %e %;). Padding ($<...>) is left as it is.
// Pure: it reads nothing but the pattern.
#pragma once
#include <string>

namespace terminfo {

std::string fill(const char* pattern, int first, int second);

} // namespace terminfo
