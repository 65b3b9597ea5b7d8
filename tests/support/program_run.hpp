// Runs a built program as a separate process, with standard input from a
// file holding the given bytes and standard output and error to files.
#pragma once

#include <string>

namespace shisoku::test {

struct ProgramRun {
  std::string output;  // empty when standard output went elsewhere
  std::string error;
  int status = -1;  // exit status, or -signal when killed by one
};

struct ProgramCommand {
  const char* program;
  const char* runner = nullptr;  // an emulator to start the program with
};

// `output_path` names where standard output goes (a device, say); when it
// is empty, standard output is captured in ProgramRun::output.
ProgramRun RunProgramProcess(const ProgramCommand& command,
                             const std::string& input,
                             const std::string& output_path = "");

}  // namespace shisoku::test
