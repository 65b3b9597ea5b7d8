// A host for the benchmarks whose standard output takes every block and
// writes nothing: the program built on it does all its own work, reads
// included, and none of the kernel's. Held in blocks, as for a file.
#include <unistd.h>

#include <cerrno>

#include "platform/host.hpp"

namespace shisoku::host {

std::size_t ReadStandardInput(char* buffer, std::size_t capacity) {
  while (true) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

WriteOutcome WriteStandardOutput(const char* data, std::size_t size) {
  // Kept from being optimised away: the block's last byte is looked at.
  asm volatile("" : : "r"(data[size - 1]) : "memory");
  return WriteOutcome::Written;
}

void WriteStandardError(const char*, std::size_t) {}

bool StandardOutputIsCharacterDevice() { return false; }

bool LineBreakIsCrLf() { return false; }

void CatchInterrupt() {}

[[noreturn]] void ExitProcess(int status) { ::_exit(status); }

}  // namespace shisoku::host
