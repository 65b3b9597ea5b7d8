// What the Linux and WASI hosts share: POSIX descriptors 0, 1 and 2.
#include "platform/host_posix.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.hpp"

namespace shisoku::host {

namespace {

bool NotYet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (NotYet(errno) && posix::AwaitReady(fd, true)) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::size_t ReadStandardInput(char* buffer, std::size_t capacity) {
  while (true) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (NotYet(errno) && posix::AwaitReady(STDIN_FILENO, false)) continue;
    return 0;  // a failed read is the end of the input
  }
}

void WriteStandardOutput(const char* data, std::size_t size) {
  WriteAll(STDOUT_FILENO, data, size);
}

void WriteStandardError(const char* data, std::size_t size) {
  // One write call: the message is short enough to reach the device whole.
  // Standard error is often the same open pipe as standard output, so it
  // may be non-blocking and full too.
  while (true) {
    if (::write(STDERR_FILENO, data, size) >= 0) return;
    if (errno == EINTR) continue;
    if (NotYet(errno) && posix::AwaitReady(STDERR_FILENO, true)) continue;
    return;
  }
}

// On the web page the terminal says it is a character device, so each text
// is shown as soon as it is written; under a WASI runtime with output to a
// file, the output is held in blocks, as on Linux.
bool StandardOutputIsCharacterDevice() {
  struct stat info;
  return ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
}

// A line feed goes out as it is: on Linux the terminal driver adds the
// carriage return, on the web page the page's terminal does.
bool LineBreakIsCrLf() { return false; }

[[noreturn]] void ExitProcess(int status) { ::_exit(status); }

}  // namespace shisoku::host
