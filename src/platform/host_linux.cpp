// The Linux host: POSIX descriptors 0, 1 and 2, and sigaction.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.hpp"

namespace shisoku::host {

std::size_t ReadStandardInput(char* buffer, std::size_t capacity) {
  while (true) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;  // a failed read is the end of the input
  }
}

static bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteStandardOutput(const char* data, std::size_t size) {
  return WriteAll(STDOUT_FILENO, data, size);
}

void WriteStandardError(const char* data, std::size_t size) {
  // One write call: the message is short enough to reach the device whole.
  while (::write(STDERR_FILENO, data, size) < 0 && errno == EINTR) {
  }
}

bool StandardOutputIsCharacterDevice() {
  struct stat info;
  return ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
}

bool LineBreakIsCrLf() { return false; }

static void EndOnInterrupt(int) { ::_exit(1); }

void CatchInterrupt() {
  // Installed whatever the inherited disposition: a program started with &
  // from a non-interactive shell inherits SIGINT as ignored.
  struct sigaction action = {};
  action.sa_handler = EndOnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);

  // A reader that has gone is one more failed write, not the end of the run:
  // the dialogue and the exit status stay what the input decides.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

[[noreturn]] void ExitProcess(int status) { ::_exit(status); }

}  // namespace shisoku::host
