#include "launcher/program_flow.h"

void runPortalix(Console& console) { console.endProgram(); }
