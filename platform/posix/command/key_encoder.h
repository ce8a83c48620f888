// The keys typed while a command runs, as the bytes a terminal sends for
// them to the program on it.
#pragma once
#include <string>

#include "console/key_press.h"

// Appends the bytes for the key: its character in UTF-8, or the escape
// sequence of a key without one; keys a terminal has no bytes for add nothing.
void appendKeyBytes(std::string& out, KeyPress key);
