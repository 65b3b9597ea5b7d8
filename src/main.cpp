// shisoku: a four-operation calculator for the text console.
#include "dialogue/dialogue.hpp"
#include "dialogue/output/process_end.hpp"
#include "dialogue/start_up.hpp"

int main() {
  shisoku::StartUp();
  shisoku::EndNormally(shisoku::RunDialogue());
}
