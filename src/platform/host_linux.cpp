// The Linux host beyond what it shares with WASI (host_posix.cpp): waiting
// on a non-blocking descriptor with poll, and the signals.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host.hpp"
#include "platform/host_posix.hpp"

namespace shisoku::host {

namespace posix {

bool AwaitReady(int fd, bool for_writing) {
  struct pollfd entry = {fd, static_cast<short>(for_writing ? POLLOUT : POLLIN),
                         0};
  while (true) {
    const int n = ::poll(&entry, 1, -1);
    // Ready, or an error or hang-up on the descriptor, which the next read
    // or write reports.
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

}  // namespace posix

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
  // dialogue goes on as the input decides, and the normal end reports them.
  Ignore(SIGPIPE);
  Ignore(SIGXFSZ);
}

}  // namespace shisoku::host
