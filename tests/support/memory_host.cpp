/*
 * Stands in for the platform's host calls with one shared record: reads take bytes from its input
 * string, writes append to its strings, and ending the process throws. RunProgram resets the
 * record, runs the program over it and catches the exception for the status. Runs share the
 * record, so they must not overlap.
 */
#include "support/memory_host.hpp"

#include <algorithm>
#include <cstring>

#include "dialogue/dialogue.hpp"
#include "dialogue/output/process_end.hpp"
#include "dialogue/start_up.hpp"
#include "platform/host.hpp"

namespace shisoku {
namespace host {

std::size_t ReadStandardInput(char* buffer, std::size_t capacity) {
  auto& h = test::Host();
  ++h.input_reads;
  h.output_size_at_read.push_back(h.output.size());
  // A read never moves the position past the input's size, so the subtraction cannot wrap: 12
  // bytes with a read_limit of 5 come as 5, 5, 2, then 0.
  const std::size_t n = std::min(
      {capacity, h.options.read_limit, h.input.size() - h.input_position});
  std::memcpy(buffer, h.input.data() + h.input_position, n);
  h.input_position += n;
  return n;
}

WriteOutcome WriteStandardOutput(const char* data, std::size_t size) {
  auto& h = test::Host();
  ++h.output_writes;
  // A failed write is counted but adds nothing to the output.
  if (h.options.output_fails) return h.options.failure;
  h.output.append(data, size);
  return WriteOutcome::Written;
}

void WriteStandardError(const char* data, std::size_t size) {
  test::Host().error.append(data, size);
}

bool StandardOutputIsCharacterDevice() {
  return test::Host().options.output_is_character_device;
}

bool LineBreakIsCrLf() { return test::Host().options.line_break_is_crlf; }

void CatchInterrupt() {}

[[noreturn]] void ExitProcess(int status) { throw test::ProcessEnded{status}; }

}  // namespace host

namespace test {

HostRecord& Host() {
  static HostRecord record;
  return record;
}

RunResult RunProgram(std::string_view input, HostOptions options) {
  Host() = HostRecord{};
  Host().input = std::string(input);
  Host().options = options;
  RunResult result;
  try {
    StartUp();
    // The status stays -1 if this returns without reaching ExitProcess.
    EndNormally(RunDialogue(), test::kProgramName);
  } catch (const ProcessEnded& ended) {
    result.status = ended.status;
  }
  result.output = Host().output;
  result.error = Host().error;
  return result;
}

}  // namespace test
}  // namespace shisoku
