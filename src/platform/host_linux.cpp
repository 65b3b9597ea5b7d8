// The Linux host: POSIX descriptors 0, 1 and 2, poll, and sigaction.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.hpp"

namespace shisoku::host {

namespace {

// A descriptor may come with O_NONBLOCK set by whoever opened it (the flag
// belongs to the open file, shared with every process holding it). Then
// EAGAIN means "not yet", never the end or a failure: wait until the
// descriptor is ready and try again. Returns false only when the wait
// itself fails.
bool AwaitReady(int fd, short events) {
  struct pollfd entry = {fd, events, 0};
  while (true) {
    const int n = ::poll(&entry, 1, -1);
    // Ready, or an error or hang-up on the descriptor, which the next read
    // or write reports.
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

bool NotYet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

std::size_t ReadStandardInput(char* buffer, std::size_t capacity) {
  while (true) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (NotYet(errno) && AwaitReady(STDIN_FILENO, POLLIN)) continue;
    return 0;  // a failed read is the end of the input
  }
}

static bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (NotYet(errno) && AwaitReady(fd, POLLOUT)) continue;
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
  // Standard error is often the same open pipe as standard output, so it
  // may be non-blocking and full too.
  while (true) {
    if (::write(STDERR_FILENO, data, size) >= 0) return;
    if (errno == EINTR) continue;
    if (NotYet(errno) && AwaitReady(STDERR_FILENO, POLLOUT)) continue;
    return;
  }
}

bool StandardOutputIsCharacterDevice() {
  struct stat info;
  return ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
}

bool LineBreakIsCrLf() { return false; }

static void EndOnInterrupt(int) { ::_exit(1); }

static void Ignore(int signal) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(signal, &ignore, nullptr);
}

// The first step of start-up, before anything else the program does: until
// the handler is in place, SIGINT has its default action and a Ctrl-C would
// kill the process by the signal instead of ending it with status 1. It
// needs nothing set up before it, so nothing need come before it.
void CatchInterrupt() {
  // Installed whatever the inherited disposition: a program started with &
  // from a non-interactive shell inherits SIGINT as ignored.
  struct sigaction action = {};
  action.sa_handler = EndOnInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);

  // The signal mask is inherited too, and one that blocks SIGINT would
  // leave Ctrl-C doing nothing. Unblocked only now that the handler is in
  // place: one that arrived meanwhile was held, and ends the program here.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);

  // A reader that has gone (EPIPE) and a write beyond the file-size limit
  // (EFBIG) are failed writes like any other, not the end of the run: the
  // dialogue and the exit status stay what the input decides.
  Ignore(SIGPIPE);
  Ignore(SIGXFSZ);
}

[[noreturn]] void ExitProcess(int status) { ::_exit(status); }

}  // namespace shisoku::host
