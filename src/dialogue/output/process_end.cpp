#include "dialogue/output/process_end.hpp"

#include <algorithm>
#include <array>

#include "dialogue/output/console_output.hpp"
#include "platform/host.hpp"

namespace shisoku {
namespace {

using host::WriteOutcome;

// In English whatever the user's language, in the C library's words.
std::string_view Reason(WriteOutcome failure) {
  switch (failure) {
    case WriteOutcome::NoSpace:
      return "No space left on device";
    case WriteOutcome::QuotaExceeded:
      return "Disk quota exceeded";
    case WriteOutcome::FileTooLarge:
      return "File too large";
    case WriteOutcome::DeviceError:
      return "Input/output error";
    case WriteOutcome::NotWritable:
      return "Bad file descriptor";
    default:
      return "Unknown error";
  }
}

// "PROGRAM: cannot write standard output: REASON" and the host's line
// break, in one write. Should standard error fail too, nothing more can be
// said: the status tells.
void ReportFailedOutput(WriteOutcome failure, std::string_view program) {
  const std::string_view parts[] = {
      program, ": cannot write standard output: ", Reason(failure),
      host::LineBreakIsCrLf() ? "\r\n" : "\n"};
  std::array<char, 160> line;
  std::size_t size = 0;
  for (const std::string_view part : parts) {
    const std::size_t n = std::min(part.size(), line.size() - size);
    std::copy_n(part.data(), n, line.data() + size);
    size += n;
  }
  WriteError({line.data(), size});
}

}  // namespace

void EndNormally(int status, std::string_view program) {
  standard_output.Flush();
  const WriteOutcome failure = standard_output.Failure();
  if (failure != WriteOutcome::Written) [[unlikely]] {
    // A reader that has gone ended the pipeline on purpose: silent, as a
    // program ended by SIGPIPE is, but not a success.
    if (failure != WriteOutcome::ReaderGone) {
      ReportFailedOutput(failure, program);
    }
    status = 1;
  }
  host::ExitProcess(status);
}

void EndAbruptly(int status) { host::ExitProcess(status); }

}  // namespace shisoku
