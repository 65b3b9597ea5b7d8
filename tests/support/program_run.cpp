#include "support/program_run.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace shisoku::test {
namespace {

using Clock = std::chrono::steady_clock;

// No session writes anything near this much.
constexpr rlim_t kFileSizeLimit = rlim_t{64} << 20;
// One run takes milliseconds natively, seconds under an emulator.
constexpr std::chrono::seconds kRunLimit{60};
// How the child's standard error starts when exec failed.
constexpr const char kCannotStart[] = "program_run: cannot start ";

// SHISOKU_TEST_SECONDS, when set (CTest sets it to the test's timeout), is
// how long the whole test may take: every run ends by nine tenths of it,
// so that a program that never ends fails each test that starts it, by
// name, before CTest kills the test and its report with it.
const Clock::time_point kTestDeadline = [] {
  const char* seconds = std::getenv("SHISOKU_TEST_SECONDS");
  const double allowed = seconds != nullptr ? std::atof(seconds) : 0;
  if (allowed <= 0) return Clock::time_point::max();
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(0.9 * allowed));
}();

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// In the child, before exec: every file it writes stays below the limit.
// SIGXFSZ keeps its disposition, so a write past it kills the child or
// fails.
void BoundFiles() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  const rlim_t bound = limit.rlim_max == RLIM_INFINITY
                           ? kFileSizeLimit
                           : std::min(limit.rlim_max, kFileSizeLimit);
  limit.rlim_cur = bound;
  limit.rlim_max = bound;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Waits for `child` to end until `deadline`; false if it is running then.
bool WaitUntil(pid_t child, Clock::time_point deadline, int& wait_status) {
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    const pid_t ended = ::waitpid(child, &wait_status, WNOHANG);
    if (ended == child) return true;
    if ((ended < 0 && errno != EINTR) || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

// What the emulator itself said or did when the run was its failure, not
// the program's; empty when the run was the program's. Wine's loader and
// its server connection report on standard error in lines of their own
// ("wine: could not load kernel32.dll, status c0000135", "wine client
// error:...") and a Windows program never ends by a Unix signal; qemu-user
// reports a program's own fatal signal ("qemu: uncaught target signal"), so
// a signal without that line ended qemu itself. "wine: Unhandled ..." is
// the program's own crash, and stays the program's.
std::string EmulatorFailure(const std::string& runner, const ProgramRun& run) {
  const std::string name = runner.substr(runner.find_last_of('/') + 1);
  std::istringstream lines(run.error);
  std::string line;
  if (StartsWith(name, "wine")) {
    while (std::getline(lines, line)) {
      if ((StartsWith(line, "wine: ") &&
           !StartsWith(line, "wine: Unhandled")) ||
          StartsWith(line, "wine client error") ||
          StartsWith(line, "wineserver") || StartsWith(line, "wine.sh: ")) {
        return line;
      }
    }
    if (run.status < 0) {
      return "ended by signal " + std::to_string(-run.status);
    }
  } else if (StartsWith(name, "qemu")) {
    bool program_signal = false;
    while (std::getline(lines, line)) {
      if (StartsWith(line, "qemu: uncaught target signal")) {
        program_signal = true;
      } else if (StartsWith(line, name + ":") || StartsWith(line, "qemu:")) {
        return line;
      }
    }
    if (run.status < 0 && !program_signal) {
      return "ended by signal " + std::to_string(-run.status);
    }
  }
  return "";
}

}  // namespace

ProgramRun RunProgramProcess(const ProgramCommand& command,
                             const std::string& input,
                             const std::string& output_path) {
  static int serial = 0;
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") +
                           "/shisoku_run_" + std::to_string(::getpid()) + "_" +
                           std::to_string(serial++);
  const std::string in_path = base + "_in";
  const std::string err_path = base + "_err";
  const bool own_output = output_path.empty();
  const std::string out_path = own_output ? base + "_out" : output_path;
  std::ofstream(in_path, std::ios::binary) << input;
  // Opened here, so that its offset tells afterwards how far it was read.
  const int in_fd = ::open(in_path.c_str(), O_RDONLY);
  const char* runner = command.runner != nullptr
                           ? command.runner
                           : std::getenv("SHISOKU_RUNNER");

  // The child leads a process group of its own, which holds the program
  // and anything an emulator starts for it: killed together on a timeout.
  const pid_t child = ::fork();
  ProgramRun run;
  if (child < 0) {
    run.error = "program_run: cannot start " + std::string(command.program);
    ::close(in_fd);
    std::remove(in_path.c_str());
    return run;
  }
  if (child == 0) {
    ::setpgid(0, 0);
    BoundFiles();
    // Not opened close-on-exec: a child of a test emulated by qemu 7.2
    // hung right after the fork when it was.
    if (in_fd != 0) {
      ::dup2(in_fd, 0);
      ::close(in_fd);
    }
    ::dup2(::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    const bool emulated = runner != nullptr && *runner != '\0';
    const char* started = emulated ? runner : command.program;
    if (emulated) {
      ::execl(runner, runner, command.program, static_cast<char*>(nullptr));
    } else {
      ::execl(command.program, command.program, static_cast<char*>(nullptr));
    }
    // Standard error is the file the parent reads: say why.
    const std::string why = std::string(kCannotStart) + started + ": " +
                            std::strerror(errno) + "\n";
    (void)!::write(2, why.data(), why.size());
    ::_exit(127);
  }
  ::setpgid(child, child);  // as the child does, whichever runs first
  const Clock::time_point started = Clock::now();
  int wait_status = 0;
  if (WaitUntil(child, std::min(started + kRunLimit, kTestDeadline),
                wait_status)) {
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                        : -WTERMSIG(wait_status);
    if (own_output) run.output = Slurp(out_path);
    run.error = Slurp(err_path);
    run.input_read = ::lseek(in_fd, 0, SEEK_CUR);
  } else {
    ::kill(-child, SIGKILL);
    ::waitpid(child, &wait_status, 0);
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
        Clock::now() - started);
    run.status = -SIGKILL;
    run.error =
        "program_run: " + std::string(command.program) +
        " still running after " + std::to_string(waited.count()) + " s" +
        (Clock::now() >= kTestDeadline ? ", the test's time being up" : "") +
        ": killed, with its process group";
  }
  ::close(in_fd);
  std::remove(in_path.c_str());
  std::remove(err_path.c_str());
  if (own_output) std::remove(out_path.c_str());
  const std::string command_line =
      (runner != nullptr && *runner != '\0' ? std::string(runner) + " " : "") +
      command.program;
  if (run.status == 127 && StartsWith(run.error, kCannotStart)) {
    throw EnvironmentFailure(run.error);
  }
  if (runner != nullptr && *runner != '\0' &&
      !StartsWith(run.error, "program_run: ")) {
    const std::string failure = EmulatorFailure(runner, run);
    if (!failure.empty()) {
      throw EnvironmentFailure(
          "the emulator failed, not the program: `" + command_line +
          "` (status " + std::to_string(run.status) + "): " + failure +
          "\nall it wrote on standard error:\n" + run.error);
    }
  }
  return run;
}

}  // namespace shisoku::test
