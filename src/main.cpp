// shisoku: a four-operation calculator for the text console.
#include "console/float_faults.hpp"
#include "dialogue/console_output.hpp"
#include "dialogue/dialogue.hpp"

int main() {
  shisoku::StartConsoleOutput();
  shisoku::StartFloatingPoint();
  shisoku::EndNormally(shisoku::RunDialogue());
}
