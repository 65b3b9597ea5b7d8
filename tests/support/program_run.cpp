/*
 * Runs a program in a forked child whose three standard streams are redirected to files, then
 * waits for it and reads the files back. The input file has to be complete before the fork, and
 * the captures are read only after the wait, when the child has finished writing.
 */
#include "support/program_run.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace shisoku::test {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

ProgramRun RunProgramProcess(const ProgramCommand& command,
                             const std::string& input,
                             const std::string& output_path) {
  // The process id separates test processes running at once, the serial number successive calls
  // within one.
  static int serial = 0;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                           "/shisoku_run_" + std::to_string(::getpid()) + "_" +
                           std::to_string(serial++);
  const std::string in_path = base + "_in";
  const std::string err_path = base + "_err";
  const bool own_output = output_path.empty();
  const std::string out_path = own_output ? base + "_out" : output_path;
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child opens it.
  std::ofstream(in_path, std::ios::binary) << input;
  const char* runner = command.runner != nullptr
                           ? command.runner
                           : std::getenv("SHISOKU_RUNNER");

  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open(in_path.c_str(), O_RDONLY), 0);
    ::dup2(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    // execl returns only on failure; _exit then ends the child without flushing stdio buffers
    // copied from the parent.
    if (runner != nullptr && *runner != '\0') {
      ::execl(runner, runner, command.program, static_cast<char*>(nullptr));
    } else {
      ::execl(command.program, command.program, static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  ProgramRun run;
  // An exit status of 3 gives 3, death by signal 11 gives -11.
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                      : -WTERMSIG(wait_status);
  if (own_output) run.output = Slurp(out_path);
  run.error = Slurp(err_path);
  std::remove(in_path.c_str());
  std::remove(err_path.c_str());
  // A path given by the caller may be a device, so it is neither read back nor removed.
  if (own_output) std::remove(out_path.c_str());
  return run;
}

}  // namespace shisoku::test
