/*
 * Defines the shared standard output sink, sets it up from what the host reports, and sends errors
 * past it.
 */
#include "dialogue/output/console_output.hpp"

#include "platform/host.hpp"

namespace shisoku {

OutputSink standard_output;

void StartOutputBuffering() {
  standard_output.Start(!host::StandardOutputIsCharacterDevice(),
                        host::LineBreakIsCrLf());
}

void WriteError(std::string_view bytes) {
  host::WriteStandardError(bytes.data(), bytes.size());
}

}  // namespace shisoku
