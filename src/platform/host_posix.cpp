// What the Linux and WASI hosts share: POSIX descriptors 0, 1 and 2.
#include "platform/host_posix.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.hpp"

namespace shisoku::host {

namespace {

bool NotYet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Makes `call`, a read or write of `fd`, again while it fails with EINTR, or
// with EAGAIN on a descriptor that AwaitReady can wait for. Returns what the
// last call returned; errno says why when that is negative.
template <typename Call>
ssize_t Retried(int fd, bool for_writing, Call call) {
  while (true) {
    const ssize_t n = call();
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (NotYet(errno) && posix::AwaitReady(fd, for_writing)) continue;
    return n;
  }
}

// The errors a write to standard output meets here, each as a reason that
// the normal end names in a fixed English text: strerror would bring the C
// library's locale support into the program.
WriteOutcome Failure(int error) {
  switch (error) {
    case EPIPE:
      return WriteOutcome::ReaderGone;
    case ENOSPC:
      return WriteOutcome::NoSpace;
    case EDQUOT:
      return WriteOutcome::QuotaExceeded;
    case EFBIG:
      return WriteOutcome::FileTooLarge;
    case EIO:
      return WriteOutcome::DeviceError;
    case EBADF:
      return WriteOutcome::NotWritable;
    default:
      return WriteOutcome::OtherFailure;
  }
}

}  // namespace

std::size_t ReadStandardInput(char* buffer, std::size_t capacity) {
  const ssize_t n = Retried(STDIN_FILENO, false, [&] {
    return ::read(STDIN_FILENO, buffer, capacity);
  });
  return n >= 0 ? static_cast<std::size_t>(n) : 0;  // a failure ends the input
}

WriteOutcome WriteStandardOutput(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = Retried(STDOUT_FILENO, true, [&] {
      return ::write(STDOUT_FILENO, data, size);
    });
    if (n < 0) return Failure(errno);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return WriteOutcome::Written;
}

void WriteStandardError(const char* data, std::size_t size) {
  // One write call: the message is short enough to reach the device whole.
  // Standard error is often the same open pipe as standard output, so it
  // may be non-blocking and full too. A failure leaves nothing to tell.
  Retried(STDERR_FILENO, true,
          [&] { return ::write(STDERR_FILENO, data, size); });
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
