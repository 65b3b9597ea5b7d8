// The floating-point environment and the check that follows every guarded
// step: converting a typed operand, and the three steps of calculating Z.
#pragma once

#include <cfenv>
#include <limits>
#include <optional>
#include <string_view>

namespace shisoku {

static_assert(std::numeric_limits<long double>::is_iec559 &&
                  std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the working precision must be the IEEE double-extended format "
              "(64-bit significand, 15-bit exponent); this compiler's long "
              "double is something else");
static_assert(std::numeric_limits<double>::is_iec559 &&
                  std::numeric_limits<double>::has_denorm ==
                      std::denorm_present,
              "X, Y and Z must be IEEE doubles with subnormal numbers");

enum class FloatCondition { Invalid, ZeroDivide, Overflow, Underflow, Inexact };

// Fixes the working precision, rounding to nearest and masks every trap,
// then clears all flags. Called once at start-up, before any text.
void StartFloatingPoint();

// The exception flags, as <cfenv> bits, read and cleared directly: the C
// library clears by storing and reloading the whole x87 environment, which
// costs more than the rest of a cycle.
//
// Every guarded step is x87 arithmetic: long double operations, and the
// conversions between double and long double, are x87 instructions on x86,
// and the conversion of long fields raises its overflow with one too. So the
// x87 status word holds all a step can raise, and the SSE flags need not be
// read: each read of either costs as much as a dozen additions, and a cycle
// makes ten of them.
#if defined(__x86_64__) || defined(__i386__)
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 &&
                  FE_OVERFLOW == 0x08 && FE_UNDERFLOW == 0x10 &&
                  FE_INEXACT == 0x20,
              "<cfenv> flags are expected at their x86 bit positions");
inline int RaisedFloatFlags() {
  unsigned short x87 = 0;
  asm volatile("fnstsw %0" : "=am"(x87) : : "memory");
  return x87 & FE_ALL_EXCEPT;
}
// Clears the flags of both units.
inline void ClearFloatFlags() {
  unsigned int sse = 0;
  asm volatile("stmxcsr %0" : "=m"(sse) : : "memory");
  sse &= ~0x3Fu;  // the six SSE flags, the subnormal-operand one included
  asm volatile("fnclex\n\tldmxcsr %0" : : "m"(sse) : "memory");
}
#else
inline int RaisedFloatFlags() { return std::fetestexcept(FE_ALL_EXCEPT); }
inline void ClearFloatFlags() { std::feclearexcept(FE_ALL_EXCEPT); }
#endif

// The conditions that end the program.
inline constexpr int kReportedFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Starts a guarded step with no reported flag raised, so that its check
// sees only what the step itself raised (a library call elsewhere might have
// left one behind).
inline void BeginGuardedStep() {
  if (RaisedFloatFlags() & kReportedFlags) ClearFloatFlags();
}

// The reported condition among the <cfenv> flags in `raised`, by priority:
// Invalid before ZeroDivide before Overflow. Underflow, Inexact and a
// subnormal operand are never reported.
std::optional<FloatCondition> ReportedCondition(int raised);

// "\r\nFloating exception: " and the condition's name, nothing after it.
std::string_view FaultMessage(FloatCondition condition);

// Writes the fault message of the first reported condition in `raised` and
// ends the process with status 1.
[[noreturn]] void EndWithFault(int raised);

// Returns when the step just done raised no reported condition; otherwise
// writes the fault message and ends the process with status 1. Underflow,
// inexact and subnormal-operand flags are left as they are: no check ever
// looks at them, and clearing the x87 flags costs more than a whole cycle's
// arithmetic, so a run in which they stay raised behaves exactly as one in
// which each check clears them.
inline void CheckFloatFaults() {
  const int raised = RaisedFloatFlags();
  if (raised & kReportedFlags) [[unlikely]]
    EndWithFault(raised);
}

// Value barriers. GCC ignores FENV_ACCESS and will move arithmetic across
// the flag test that is meant to follow it (seen at -O2 with a division
// after the test, for x87 and SSE values alike and for the long double to
// double store). Passing a value through an empty asm it cannot see into
// pins the computation that produced it before that point, and the memory
// clobber keeps the flag functions from moving across the asm.
#if defined(__x86_64__) || defined(__i386__)
inline void PinValue(long double& value) {
  asm volatile("" : "+t"(value) : : "memory");
}
inline void PinValue(double& value) {
  asm volatile("" : "+x"(value) : : "memory");
}
#else
template <typename T>
inline void PinValue(T& value) {
  volatile T through = value;
  value = through;
}
#endif

}  // namespace shisoku
