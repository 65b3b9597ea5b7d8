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
                  std::numeric_limits<double>::has_denorm == std::denorm_present,
              "X, Y and Z must be IEEE doubles with subnormal numbers");

enum class FloatCondition { Invalid, ZeroDivide, Overflow, Underflow, Inexact };

// Fixes the working precision, rounding to nearest and masks every trap,
// then clears all flags. Called once at start-up, before any text.
void StartFloatingPoint();

// Clears every flag, so that the next check sees only what the guarded step
// in between raised (library calls elsewhere may leave flags behind).
inline void BeginGuardedStep() { std::feclearexcept(FE_ALL_EXCEPT); }

// The reported condition among the <cfenv> flags in `raised`, by priority:
// Invalid before ZeroDivide before Overflow. Underflow, Inexact and a
// subnormal operand are never reported.
std::optional<FloatCondition> ReportedCondition(int raised);

// "\r\nFloating exception: " and the condition's name, nothing after it.
std::string_view FaultMessage(FloatCondition condition);

// Returns when the step just done raised no reported condition, clearing
// all flags; otherwise writes the fault message and ends the process with
// status 1.
void CheckFloatFaults();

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
