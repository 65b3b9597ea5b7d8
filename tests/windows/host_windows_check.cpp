// Checks of the Windows host, run under Wine in the cross build.
//   fp           floating-point unit, <cfenv> and strtold; exit 0 when good
//   copy         standard input to standard output through the host calls
//   report       exit status 10 + StandardOutputIsCharacterDevice()
//   stderr       one message to standard error
//   exit N       writes "partial", then ends with status N
//   flood        writes until a write fails (exit 3) or 256 MiB went (4)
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
  return shisoku::host::WriteStandardOutput(all.data(), all.size()) ? 0 : 3;
}

int Flood() {
  static char block[65536];
  std::memset(block, 'x', sizeof block);
  for (int i = 0; i < 4096; ++i) {
    if (!shisoku::host::WriteStandardOutput(block, sizeof block)) return 3;
  }
  return 4;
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
  std::fprintf(stderr, "usage: host_windows_check fp|copy|report|...\n");
  return 2;
}
