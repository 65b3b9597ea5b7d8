/*
 * Sets up process-wide state in three ordered calls, which main makes once, before it enters
 * RunDialogue.
 */
#include "dialogue/start_up.hpp"

#include "console/working_precision/working_precision.hpp"
#include "dialogue/output/console_output.hpp"
#include "platform/host.hpp"

namespace shisoku {

void StartUp() {
  host::CatchInterrupt();
  working::StartWorkingPrecision();
  StartOutputBuffering();
}

}  // namespace shisoku
