// The calculator dialogue: menu, operands, result, and again or stop.
#pragma once

namespace shisoku {

// Runs cycles until the continue answer is anything but 0, or the input
// leaves nothing more to read, and returns the exit status: always 0. A
// floating-point fault or a keyboard interrupt ends the process from inside.
int RunDialogue();

}  // namespace shisoku
