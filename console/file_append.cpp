// Placeholder: being written.
#include "console/console.h"
#include "console/file_system.h"

void Console::appendLine(const Text&, const Text&, FailureSite site) {
    raiseFailure(Failure::deviceUnavailable, site);
}
