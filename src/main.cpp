// shisoku: a four-operation calculator for the text console.
#include "dialogue/dialogue.hpp"
#include "dialogue/output/process_end.hpp"
#include "dialogue/start_up.hpp"

// The program's name and version, where `strings` finds them in the
// stripped program. The programs read no arguments, so nothing prints it:
// `used` keeps the compiler from dropping it, and the link names it as a
// root (CMakeLists.txt), so that no section collection drops it either.
extern "C" [[gnu::used]] const char shisoku_version_line[] =
    "shisoku " SHISOKU_VERSION;

int main() {
  shisoku::StartUp();
  shisoku::EndNormally(shisoku::RunDialogue(), SHISOKU_PROGRAM_NAME);
}
