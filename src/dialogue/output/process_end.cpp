#include "dialogue/output/process_end.hpp"

#include "dialogue/output/console_output.hpp"
#include "platform/host.hpp"

namespace shisoku {

void EndNormally(int status) {
  standard_output.Flush();
  host::ExitProcess(status);
}

void EndAbruptly(int status) { host::ExitProcess(status); }

}  // namespace shisoku
