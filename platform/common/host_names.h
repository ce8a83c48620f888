// PC file names as the host spells them, for the hosts whose file names
// are UTF-8 and may differ from the PC's in letter case.
#pragma once
#include <string>
#include <vector>

#include "console/text.h"

// The components of a PC path ("GAMES\DOOM\X.WAD") as the host's names:
// code page 437 made UTF-8, one name a component; none for no components.
std::vector<std::string> hostNamesOf(const Text& components);

// Whether two names differ at most in the letter case of a..z.
bool sameIgnoringCase(const std::string& a, const std::string& b);
