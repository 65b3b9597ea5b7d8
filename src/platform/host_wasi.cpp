// The WebAssembly host (wasm32-wasi): descriptors 0, 1 and 2 through
// wasi-libc. In the browser, web/wasi.js answers these calls: standard
// input is the page's line-mode terminal, and a read that has no line yet
// suspends the program until one is entered.
//
// There is no <signal.h> here: the page itself ends the program on Ctrl-C
// (with status 1), and there are no pipes to lose a reader. There is no
// floating-point unit to set up either: the working precision is integer
// code, and WebAssembly's own floating point has no flags and no modes.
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
  while (::write(STDERR_FILENO, data, size) < 0 && errno == EINTR) {
  }
}

// Asked of the environment, as on Linux: the page's terminal says it is a
// character device, so each text is shown as soon as it is written; run
// under a WASI runtime with output to a file, the output is held in blocks.
bool StandardOutputIsCharacterDevice() {
  struct stat info;
  return ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
}

// The page's terminal turns each line feed into carriage return and line
// feed itself, as a terminal driver does.
bool LineBreakIsCrLf() { return false; }

// Nothing to catch: the page ends the program itself on Ctrl-C.
void CatchInterrupt() {}

[[noreturn]] void ExitProcess(int status) { ::_exit(status); }

}  // namespace shisoku::host

// Room for the program's frames while a read waits for the page: the page
// suspends the program there (web/wasi.js) and resumes it when a line has
// been entered. A few frames lie between main and the read; 8 KiB is far
// more than they take.
alignas(16) static unsigned char suspended_frames[8192];

extern "C" {
__attribute__((export_name("shisoku_save_area"))) void* ShisokuSaveArea() {
  return suspended_frames;
}
__attribute__((export_name("shisoku_save_area_size"))) std::size_t
ShisokuSaveAreaSize() {
  return sizeof suspended_frames;
}
}
