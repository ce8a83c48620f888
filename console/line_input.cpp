// Placeholder: being written.
#include "console/console.h"

Text Console::readLine(const Text& prompt) {
    screen_.printText(prompt);
    return Text();
}
