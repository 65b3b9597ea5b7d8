// The working precision on the x87 unit of an x86 processor.
//
// long double is the double-extended format there, and every step below is
// one x87 instruction. The flags are read from the x87 status word alone:
// each step is x87 arithmetic, so the SSE flags never hold anything a step
// raised.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "console/number_formats/double_bits.hpp"
#include "console/number_formats/extended_bits.hpp"
#include "console/working_precision/float_flags.hpp"
#include "console/working_precision/interface.hpp"

#if !(defined(__x86_64__) || defined(__i386__))
#error "the x87 working precision needs an x86 processor"
#endif

namespace shisoku::x87 {

static_assert(std::numeric_limits<long double>::is_iec559 &&
                  std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 double-extended format");
static_assert(std::numeric_limits<double>::is_iec559 &&
                  std::numeric_limits<double>::has_denorm ==
                      std::denorm_present,
              "X, Y and Z must be IEEE doubles with subnormal numbers");

struct Extended {
  long double value;
};

// The x87 status word keeps its exception flags in the bits FloatFlags
// uses; bit 1 (a subnormal operand) is never reported and is masked off.
inline FloatFlags RaisedFlags() {
  std::uint16_t status = 0;
  asm volatile("fnstsw %0" : "=am"(status) : : "memory");
  return status & kAllFlags;
}

// Clears the flags of the x87 unit and of SSE. Costs more than a step, so
// the program calls it only when a reported flag is found raised before
// its guarded steps (BeginGuardedSteps); the differential test clears
// before each step to compare all five flags.
inline void ClearFlags() {
  unsigned int sse = 0;
  asm volatile("stmxcsr %0" : "=m"(sse) : : "memory");
  sse &= ~0x3Fu;  // the six SSE flags, the subnormal-operand one included
  asm volatile("fnclex\n\tldmxcsr %0" : : "m"(sse) : "memory");
}

// x87: 64-bit significand, round to nearest, every exception masked
// (0x037F). SSE: every exception masked, round to nearest, subnormals
// neither flushed nor treated as zero (0x1F80). Set by hand at start-up:
// the Linux default, but C runtimes elsewhere leave 53 bits.
inline void StartWorkingPrecision() {
  const std::uint16_t x87_control = 0x037F;
  const unsigned int sse_control = 0x1F80;
  asm volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1"
               :
               : "m"(x87_control), "m"(sse_control)
               : "memory");
}

// Clears a reported flag that work outside the guarded steps left raised
// (a C library call, say), so that the checks of the steps that follow see
// only what those steps raised. One status read when nothing is raised.
inline void BeginGuardedSteps() {
  if (RaisedFlags() & kReportedFlags) [[unlikely]]
    ClearFlags();
}

// Value barriers. GCC ignores FENV_ACCESS and moves arithmetic across the
// flag read meant to follow it (seen at -O2 with a division after the
// read, for x87 and SSE values and for the long double to double store).
// An empty asm that takes the value in a register pins the computation
// that produced it before that point; the memory clobber keeps the status
// read from moving across it.
inline void Pin(long double& value) {
  asm volatile("" : "+t"(value) : : "memory");
}
inline void Pin(double& value) { asm volatile("" : "+x"(value) : : "memory"); }

// The steps, each one x87 instruction between value barriers, without
// their flags: for a caller to whom they cannot matter, since a status read
// waits for every x87 step before it. Widening is exact.
inline Extended WidenValue(double x) {
  Pin(x);
  long double wide = x;
  Pin(wide);
  return {wide};
}

inline double NarrowValue(Extended x) {
  Pin(x.value);
  double narrow = static_cast<double>(x.value);
  Pin(narrow);
  return narrow;
}

// One operation between the barriers.
template <typename Arithmetic>
inline Extended Step(Extended x, Extended y, Arithmetic arithmetic) {
  Pin(x.value);
  Pin(y.value);
  long double result = arithmetic(x.value, y.value);
  Pin(result);
  return {result};
}

inline Extended AddValue(Extended x, Extended y) {
  return Step(x, y, std::plus<long double>{});
}
inline Extended SubtractValue(Extended x, Extended y) {
  return Step(x, y, std::minus<long double>{});
}
inline Extended MultiplyValue(Extended x, Extended y) {
  return Step(x, y, std::multiplies<long double>{});
}
inline Extended DivideValue(Extended x, Extended y) {
  return Step(x, y, std::divides<long double>{});
}

template <Extended (*step)(Extended, Extended)>
inline double OnDoubles(double x, double y) {
  return StepOnDoubles<WidenValue, NarrowValue, step>(x, y);
}
inline double AddDoubles(double x, double y) {
  return OnDoubles<AddValue>(x, y);
}
inline double SubtractDoubles(double x, double y) {
  return OnDoubles<SubtractValue>(x, y);
}
inline double MultiplyDoubles(double x, double y) {
  return OnDoubles<MultiplyValue>(x, y);
}
inline double DivideDoubles(double x, double y) {
  return OnDoubles<DivideValue>(x, y);
}

// The same steps with their flags: the status read after the barrier that
// ends each step.
//
// Of the five flags only invalid can come of widening, and only from a
// signaling NaN, so the status is read for a NaN alone. The differential
// test compares the flags of every class of double with the software's.
inline Flagged<Extended> Widen(double x) {
  const Extended wide = WidenValue(x);
  if ((std::bit_cast<std::uint64_t>(x) & ~kDoubleSign) > kDoubleInfinity)
      [[unlikely]]
    return {wide, RaisedFlags()};
  return {wide, 0};
}

inline Flagged<double> Narrow(Extended x) {
  const double narrow = NarrowValue(x);
  return {narrow, RaisedFlags()};
}

template <Extended (*step)(Extended, Extended)>
inline Flagged<Extended> WithFlags(Extended x, Extended y) {
  const Extended result = step(x, y);
  return {result, RaisedFlags()};
}
inline Flagged<Extended> Add(Extended x, Extended y) {
  return WithFlags<AddValue>(x, y);
}
inline Flagged<Extended> Subtract(Extended x, Extended y) {
  return WithFlags<SubtractValue>(x, y);
}
inline Flagged<Extended> Multiply(Extended x, Extended y) {
  return WithFlags<MultiplyValue>(x, y);
}
inline Flagged<Extended> Divide(Extended x, Extended y) {
  return WithFlags<DivideValue>(x, y);
}

inline Extended Negate(Extended x) { return {-x.value}; }

// The x87 memory format: the significand in bytes 0..7, sign and exponent
// in bytes 8..9, little-endian like every x86.
inline Extended FromBits(ExtendedBits bits) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &bits.significand, 8);
  std::memcpy(bytes + 8, &bits.sign_exponent, 2);
  Extended x;
  std::memcpy(&x.value, bytes, sizeof(long double));
  return x;
}

inline ExtendedBits ToBits(Extended x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x.value, sizeof(long double));
  ExtendedBits bits;
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.sign_exponent, bytes + 8, 2);
  return bits;
}

// The interface (interface.hpp), checked.
struct Interface {
  using Extended = x87::Extended;
  static constexpr auto StartWorkingPrecision = &x87::StartWorkingPrecision;
  static constexpr auto BeginGuardedSteps = &x87::BeginGuardedSteps;
  static constexpr auto Widen = &x87::Widen;
  static constexpr auto Add = &x87::Add;
  static constexpr auto Subtract = &x87::Subtract;
  static constexpr auto Multiply = &x87::Multiply;
  static constexpr auto Divide = &x87::Divide;
  static constexpr auto Narrow = &x87::Narrow;
  static constexpr auto WidenValue = &x87::WidenValue;
  static constexpr auto AddValue = &x87::AddValue;
  static constexpr auto SubtractValue = &x87::SubtractValue;
  static constexpr auto MultiplyValue = &x87::MultiplyValue;
  static constexpr auto DivideValue = &x87::DivideValue;
  static constexpr auto NarrowValue = &x87::NarrowValue;
  static constexpr auto AddDoubles = &x87::AddDoubles;
  static constexpr auto SubtractDoubles = &x87::SubtractDoubles;
  static constexpr auto MultiplyDoubles = &x87::MultiplyDoubles;
  static constexpr auto DivideDoubles = &x87::DivideDoubles;
  static constexpr auto Negate = &x87::Negate;
  static constexpr auto FromBits = &x87::FromBits;
  static constexpr auto ToBits = &x87::ToBits;
};
static_assert(WorkingPrecision<Interface>);

}  // namespace shisoku::x87
