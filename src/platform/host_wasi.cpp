// The WebAssembly host (wasm32-wasi) beyond what it shares with Linux
// (host_posix.cpp): descriptors 0, 1 and 2 through wasi-libc. In the
// browser, web/wasi.js answers these calls: standard input is the page's
// line-mode terminal, and a read that has no line yet suspends the program
// until one is entered.
//
// There is no <signal.h> here: the page itself ends the program on Ctrl-C
// (with status 1), and there are no pipes to lose a reader. There is no
// floating-point unit to set up either: the working precision is integer
// code, and WebAssembly's own floating point has no flags and no modes.
#include <cstddef>

#include "platform/host.hpp"
#include "platform/host_posix.hpp"

namespace shisoku::host {

// No waiting here: the page's descriptors never answer EAGAIN, and a call
// that meets it under another runtime fails.
bool posix::AwaitReady(int, bool) { return false; }

// Nothing to catch: the page ends the program itself on Ctrl-C.
void CatchInterrupt() {}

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
