// Runs a built program as a separate process, with standard input from a
// file holding the given bytes and standard output and error to files. The
// process leads a process group of its own, killed whole when the run
// outlasts its time, and no file it writes grows past a bound far above
// what any session writes.
#pragma once

#include <stdexcept>
#include <string>

namespace shisoku::test {

// Thrown when the run was not the program's: the emulator it runs under
// failed to start it or died (Wine's "could not load", a server error, an
// emulator ended by a signal), or it could not be started at all. The
// message names the command and holds what the emulator said, so that the
// test fails as that and not as a difference in the program's output.
class EnvironmentFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A run killed for time has status -SIGKILL, no output, and an `error`
// that says so in place of the program's.
struct ProgramRun {
  std::string output;  // empty when standard output went elsewhere
  std::string error;
  int status = -1;  // exit status, or -signal when killed by one
  // How far the program read its input: the offset of the input file,
  // which the program's descriptor shares.
  long long input_read = -1;
};

struct ProgramCommand {
  const char* program;
  // An emulator to start the program with. By default the one SHISOKU_RUNNER
  // names, if any: an emulated cross build's tests run under qemu, which
  // cannot execute the foreign program by itself. "" for none.
  const char* runner = nullptr;
};

// `output_path` names where standard output goes (a device, say); when it
// is empty, standard output is captured in ProgramRun::output. Throws
// EnvironmentFailure when the run was the environment's failure.
ProgramRun RunProgramProcess(const ProgramCommand& command,
                             const std::string& input,
                             const std::string& output_path = "");

}  // namespace shisoku::test
