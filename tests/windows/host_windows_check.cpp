// Checks of the Windows host, run under Wine in the cross build.
//   fp           floating-point unit, <cfenv> and strtold; exit 0 when good
//   copy         standard input to standard output through the host calls
//   report       exit status 10 + StandardOutputIsCharacterDevice()
//   stderr       one message to standard error
//   exit N       writes "partial", then ends with status N
//   flood        writes 256 MiB whatever becomes of the writes; exit 20 +
//                the first failed write's WriteOutcome, or 4 if none failed
//   echo         copies standard input to standard output piece by piece
//   send N       writes N bytes of a pattern; exit 0, or 20 + the first
//                failed write's WriteOutcome
//   interrupt    raises Ctrl-C on its console; exit 5 if still running
//   nowait-input, nowait-output, interrupt-ignored
//                run this program again as a child with a non-blocking
//                pipe as standard input (echo) or output (send), or with
//                Ctrl-C ignored as inherited state (interrupt); exit 0 when
//                the child behaved
//   console CP PROGRAM
//                sets the console's code pages to CP, runs PROGRAM on the
//                same console, and writes the console's code pages and
//                modes before and after it; exits with PROGRAM's status
//   long-text    one text of 6,102 bytes of UTF-8 to standard output
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console/working_precision/x87.hpp"
#include "platform/host.hpp"

namespace {

using shisoku::host::ExitProcess;

int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
  }
}

unsigned short X87Control() {
  unsigned short word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

unsigned short X87Status() {
  unsigned short word;
  __asm__ volatile("fnstsw %0" : "=m"(word));
  return word;
}

unsigned Mxcsr() {
  unsigned word;
  __asm__ volatile("stmxcsr %0" : "=m"(word));
  return word;
}

// Leaves the unit as badly set as a caller could: 53-bit precision,
// rounding toward zero, flush to zero, denormals as zero, flags raised.
void SpoilFloatingPointUnit() {
  const unsigned short x87 = 0x0E7F;
  const unsigned sse = 0xFFC4;
  __asm__ volatile("fldcw %0" : : "m"(x87));
  __asm__ volatile("ldmxcsr %0" : : "m"(sse));
  volatile long double zero = 0;
  volatile long double q = 1 / zero;
  (void)q;
}

void CheckControlWords() {
  SpoilFloatingPointUnit();
  shisoku::x87::StartWorkingPrecision();
  // Precision 64 bits (0x300), round to nearest, all six exceptions masked;
  // bits 6, 7 and 13-15 are reserved.
  Expect((X87Control() & 0x1F3F) == 0x033F, "x87 control word");
  Expect((X87Status() & 0x3F) == 0, "x87 flags cleared");
  Expect(Mxcsr() == 0x1F80, "MXCSR masked, nearest, no FTZ/DAZ, clear");

  volatile long double one = 1;
  volatile long double ulp = std::ldexp(1.0L, -63);
  Expect(one + ulp != one, "1 + 2^-63 is kept (64-bit significand)");
  Expect(one + ulp / 2 == one, "1 + 2^-64 ties to even 1");
  Expect(one + ulp * 3 / 4 == one + ulp, "1 + 3*2^-65 rounds up to nearest");
  volatile double tiny = DBL_MIN;
  Expect(tiny / 2 != 0, "SSE keeps subnormal results");
  Expect(std::fegetround() == FE_TONEAREST, "fegetround");
}

// <cfenv> must see the x87 unit, since all long double arithmetic runs
// there on x86-64.
void CheckX87Flags() {
  volatile long double zero = 0;
  volatile long double one = 1;
  volatile long double largest = LDBL_MAX;

  std::feclearexcept(FE_ALL_EXCEPT);
  volatile long double q = one / zero;
  Expect(std::fetestexcept(FE_DIVBYZERO), "x87 1/0 raises FE_DIVBYZERO");
  std::feclearexcept(FE_ALL_EXCEPT);
  Expect(std::fetestexcept(FE_ALL_EXCEPT) == 0, "feclearexcept clears x87");
  Expect((X87Status() & 0x3F) == 0, "x87 status word cleared");

  q = zero / zero;
  Expect(std::fetestexcept(FE_ALL_EXCEPT) == FE_INVALID,
         "x87 0/0 raises FE_INVALID alone");
  std::feclearexcept(FE_ALL_EXCEPT);

  volatile double narrowed = static_cast<double>(largest);
  Expect(std::isinf(narrowed), "LDBL_MAX stored as double is infinite");
  Expect(std::fetestexcept(FE_OVERFLOW), "the store raises FE_OVERFLOW");
  std::feclearexcept(FE_ALL_EXCEPT);
  (void)q;
}

struct Conversion {
  std::string text;
  long double expected;
};

void CheckStrtold() {
  const long double ulp = std::ldexp(1.0L, -63);  // of 1
  const long double two63 = std::ldexp(1.0L, 63);
  const long double two64 = std::ldexp(1.0L, 64);
  // 2^-64, the half-way point above 1, written out in full.
  const std::string half =
      "0.0000000000000000000542101086242752217003726400434970855712890625";
  const std::string one_and_half = "1" + half.substr(1);
  const std::vector<Conversion> cases = {
      // The compiler's own conversion of the same literal as reference.
      {"0.1", 0.1L},
      {"3.1415926535897932384626433832795028841971693993751",
       3.1415926535897932384626433832795028841971693993751L},
      {"123456789012345678901234567890", 123456789012345678901234567890.0L},
      {"1.18973149535723176502e+4932", LDBL_MAX},
      // Exact half-way points go to the even neighbour; one digit more
      // anywhere behind them decides upward.
      {one_and_half, 1.0L},
      {one_and_half + "0000000000000000000001", 1.0L + ulp},
      {"1.0000000000000000001626303258728256651011179201304912567138671875",
       1.0L + 2 * ulp},  // 1 + 3*2^-64: half-way, even is 1 + 2^-62
      {"18446744073709551615.5", two64},        // 2^64 - 1/2, even is 2^64
      {"9223372036854775807.5", two63 - 0.5L},  // needs exactly 64 bits
      {"18446744073709551615", two64 - 1},
      // The longest form the number input hands over: 255 digits and an
      // exponent.
      {"1" + half.substr(2) + std::string(255 - 66, '0') + "1e-254",
       1.0L + ulp},
      // The smallest subnormal, and either side of half of it
      // (1.8225997659412373012642029668097099081995...e-4951).
      {"3.64519953188247460253e-4951",
       std::numeric_limits<long double>::denorm_min()},
      {"1.8225997659412373012642029668097099082e-4951",
       std::numeric_limits<long double>::denorm_min()},
      {"1.8225997659412373012642029668097099081e-4951", 0.0L},
  };
  for (const Conversion& c : cases) {
    long double got = std::strtold(c.text.c_str(), nullptr);
    Expect(std::memcmp(&got, &c.expected, 10) == 0, "strtold " + c.text);
  }

  errno = 0;
  long double huge = std::strtold("1e5000", nullptr);
  Expect(huge == HUGE_VALL && errno == ERANGE, "strtold 1e5000 is +inf");
  Expect((X87Control() & 0x1F3F) == 0x033F, "strtold keeps the control word");
}

int RunFloatingPoint() {
  CheckControlWords();
  CheckX87Flags();
  CheckStrtold();
  std::printf("%s\n", failures == 0 ? "floating point ok" : "failures");
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}

// Reads everything in small pieces, then writes it in one call, so that
// both the reads and the writes are split.
int Copy() {
  std::vector<char> all;
  char buffer[5000];
  while (std::size_t got =
             shisoku::host::ReadStandardInput(buffer, sizeof buffer)) {
    all.insert(all.end(), buffer, buffer + got);
  }
  shisoku::host::WriteStandardOutput(all.data(), all.size());
  return 0;
}

using shisoku::host::WriteOutcome;

// 20 + the first outcome in `outcomes` that is not Written, or `fallback`.
struct FirstFailure {
  WriteOutcome first = WriteOutcome::Written;
  void Add(WriteOutcome outcome) {
    if (first == WriteOutcome::Written) first = outcome;
  }
  int Status(int fallback) const {
    return first == WriteOutcome::Written ? fallback
                                          : 20 + static_cast<int>(first);
  }
};

// 256 MiB: to a pipe whose reader has gone every write fails at once, and
// the program goes on to the end.
int Flood() {
  static char block[65536];
  std::memset(block, 'x', sizeof block);
  FirstFailure failure;
  for (int i = 0; i < 4096; ++i) {
    failure.Add(shisoku::host::WriteStandardOutput(block, sizeof block));
  }
  return failure.Status(4);
}

// Copies as the input comes, so that each piece is written back before
// the next read.
int Echo() {
  char buffer[5000];
  while (std::size_t got =
             shisoku::host::ReadStandardInput(buffer, sizeof buffer)) {
    shisoku::host::WriteStandardOutput(buffer, got);
  }
  return 0;
}

char PatternByte(std::size_t i) { return static_cast<char>(i % 251); }

int Send(std::size_t count) {
  static char block[65536];
  FirstFailure failure;
  for (std::size_t done = 0; done < count;) {
    const std::size_t n = std::min(sizeof block, count - done);
    for (std::size_t i = 0; i < n; ++i) block[i] = PatternByte(done + i);
    failure.Add(shisoku::host::WriteStandardOutput(block, n));
    done += n;
  }
  return failure.Status(0);
}

int Interrupt() {
  if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    std::fprintf(stderr, "no console to raise Ctrl-C on\n");
    return 6;
  }
  ::Sleep(10000);
  return 5;
}

// This program run again with `arguments`, standard input and output as
// given (nullptr: this process's own); returns the process handle.
HANDLE StartChild(const std::string& arguments, HANDLE input, HANDLE output) {
  char self[MAX_PATH];
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input ? input : ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output ? output : ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process;
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "CreateProcess failed: %lu\n", ::GetLastError());
    std::exit(2);
  }
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

DWORD WaitForChild(HANDLE process) {
  ::WaitForSingleObject(process, INFINITE);
  DWORD status = 99;
  ::GetExitCodeProcess(process, &status);
  ::CloseHandle(process);
  return status;
}

// A pipe whose end `child_end` (0 read, 1 write) is inherited by children,
// in non-blocking mode if asked; the other end stays here.
void MakePipe(HANDLE ends[2], int child_end, bool nowait) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!::CreatePipe(&ends[0], &ends[1], &inherit, 0)) std::exit(2);
  ::SetHandleInformation(ends[1 - child_end], HANDLE_FLAG_INHERIT, 0);
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (nowait &&
      !::SetNamedPipeHandleState(ends[child_end], &mode, nullptr, nullptr)) {
    std::fprintf(stderr, "PIPE_NOWAIT refused: %lu\n", ::GetLastError());
    std::exit(2);
  }
}

// Reads exactly `size` bytes from a blocking pipe; false if it ends first.
bool ReadExactly(HANDLE pipe, std::string& into, std::size_t size) {
  into.assign(size, '\0');
  for (std::size_t done = 0; done < size;) {
    DWORD got = 0;
    if (!::ReadFile(pipe, into.data() + done, static_cast<DWORD>(size - done),
                    &got, nullptr) ||
        got == 0) {
      into.resize(done);
      return false;
    }
    done += got;
  }
  return true;
}

// The child's input pipe is non-blocking and empty whenever it comes back
// to read: each piece must still come back, and the end only when the
// writer closes.
int NowaitInput() {
  HANDLE in[2], out[2];
  MakePipe(in, 0, true);
  MakePipe(out, 1, false);
  HANDLE child = StartChild("echo", in[0], out[1]);
  ::CloseHandle(in[0]);
  ::CloseHandle(out[1]);
  for (const std::string piece : {"first piece\n", "then the second\n"}) {
    DWORD written = 0;
    ::WriteFile(in[1], piece.data(), static_cast<DWORD>(piece.size()), &written,
                nullptr);
    std::string back;
    Expect(ReadExactly(out[0], back, piece.size()) && back == piece,
           "echoed \"" + piece + "\", got \"" + back + "\"");
    // The child writes the piece, then reads again on the empty pipe.
    ::Sleep(100);
  }
  ::CloseHandle(in[1]);
  std::string rest;
  Expect(!ReadExactly(out[0], rest, 1), "nothing after the last piece");
  Expect(WaitForChild(child) == 0, "echo's exit status");
  return failures == 0 ? 0 : 1;
}

// The child's output pipe is non-blocking and read slowly: every byte must
// arrive, and every write succeed.
int NowaitOutput() {
  const std::size_t count = 1000003;  // 15 blocks and a part
  HANDLE out[2];
  MakePipe(out, 1, true);
  HANDLE child = StartChild("send " + std::to_string(count), nullptr, out[1]);
  ::CloseHandle(out[1]);
  std::size_t total = 0;
  bool pattern = true;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(out[0], buffer, sizeof buffer, &got, nullptr) && got > 0) {
    for (DWORD i = 0; i < got; ++i) {
      pattern = pattern && buffer[i] == PatternByte(total + i);
    }
    total += got;
    ::Sleep(1);
  }
  Expect(total == count, "bytes received: " + std::to_string(total));
  Expect(pattern, "bytes in order");
  Expect(WaitForChild(child) == 0, "every write succeeded");
  return failures == 0 ? 0 : 1;
}

// Ctrl-C ignored as the child's inherited state, as a parent that ignores
// it passes on: the child must still end with status 1.
int InterruptIgnored() {
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  const DWORD status = WaitForChild(StartChild("interrupt", nullptr, nullptr));
  Expect(status == 1, "the child's exit status: " + std::to_string(status));
  return failures == 0 ? 0 : 1;
}

// What a program could change about its console, as one line.
std::string ConsoleState() {
  DWORD input_mode = 0, output_mode = 0;
  ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &input_mode);
  ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &output_mode);
  char line[160];
  std::snprintf(line, sizeof line,
                "console: output code page %u, input code page %u, output "
                "mode %#lx, input mode %#lx\r\n",
                ::GetConsoleOutputCP(), ::GetConsoleCP(), output_mode,
                input_mode);
  return line;
}

void WriteLine(const std::string& line) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), line.data(),
              static_cast<DWORD>(line.size()), &written, nullptr);
}

int RunOnConsole(unsigned code_page, const char* program) {
  if (!::SetConsoleOutputCP(code_page) || !::SetConsoleCP(code_page)) {
    std::fprintf(stderr, "code page %u refused: %lu\n", code_page,
                 ::GetLastError());
    return 2;
  }
  WriteLine(ConsoleState());
  std::string command = std::string("\"") + program + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "CreateProcess failed: %lu\n", ::GetLastError());
    return 2;
  }
  ::CloseHandle(process.hThread);
  const DWORD status = WaitForChild(process.hProcess);
  WriteLine(ConsoleState());
  return static_cast<int>(status);
}

// 50 lines of 40 times U+56DB (3 bytes), behind "ab": byte 4,096 is the
// second of a character.
int LongText() {
  std::string text = "ab";
  for (int line = 0; line < 50; ++line) {
    for (int i = 0; i < 40; ++i) text += "\xE5\x9B\x9B";
    text += "\r\n";
  }
  shisoku::host::WriteStandardOutput(text.data(), text.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  shisoku::host::CatchInterrupt();
  shisoku::x87::StartWorkingPrecision();
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "fp") return RunFloatingPoint();
  if (mode == "copy") ExitProcess(Copy());
  if (mode == "report") {
    ExitProcess(10 + shisoku::host::StandardOutputIsCharacterDevice());
  }
  if (mode == "stderr") {
    const char message[] = "one\nline\r\n";
    shisoku::host::WriteStandardError(message, sizeof message - 1);
    ExitProcess(shisoku::host::LineBreakIsCrLf() ? 0 : 1);
  }
  if (mode == "exit" && argc > 2) {
    shisoku::host::WriteStandardOutput("partial", 7);
    ExitProcess(std::atoi(argv[2]));
  }
  if (mode == "flood") ExitProcess(Flood());
  if (mode == "echo") ExitProcess(Echo());
  if (mode == "send" && argc > 2) {
    ExitProcess(Send(std::strtoull(argv[2], nullptr, 10)));
  }
  if (mode == "interrupt") ExitProcess(Interrupt());
  if (mode == "nowait-input") return NowaitInput();
  if (mode == "nowait-output") return NowaitOutput();
  if (mode == "interrupt-ignored") return InterruptIgnored();
  if (mode == "console" && argc > 3) {
    ExitProcess(
        RunOnConsole(static_cast<unsigned>(std::atoi(argv[2])), argv[3]));
  }
  if (mode == "long-text") ExitProcess(LongText());
  std::fprintf(stderr, "usage: host_windows_check fp|copy|report|...\n");
  return 2;
}
