// The working precision in plain integer code, for processors without the
// x87 unit. Every step gives the bits and flags the x87 gives with its
// default control word (64-bit significand, round to nearest, every
// exception masked), for every finite operand, extended subnormals included.
//
// A value is held as its fields (ExtendedBits), so nothing here depends on
// how the host orders bytes. Finite operands go through the inline paths
// below; zeros, infinities, NaNs and the encodings the x87 rejects
// (unnormals, pseudo-infinities, pseudo-NaNs) take the out-of-line paths in
// software.cpp.
//
// Rounding is to nearest, ties to even, once per step. Underflow follows
// the x87 with the exception masked: the result is tiny after rounding to
// 64 bits (53 for Narrow) with an unbounded exponent, and the delivered,
// denormalized result is inexact.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "console/number_formats/double_bits.hpp"
#include "console/number_formats/extended_bits.hpp"
#include "console/number_formats/uint128.hpp"
#include "console/working_precision/float_flags.hpp"
#include "console/working_precision/interface.hpp"
#include "console/working_precision/twice_rounded.hpp"

namespace shisoku::software {

struct Extended {
  ExtendedBits bits;
};

// Flags are values here, never state left behind: nothing to set up or
// clear.
inline void StartWorkingPrecision() {}
inline void BeginGuardedSteps() {}

inline Extended FromBits(ExtendedBits bits) { return {bits}; }
inline ExtendedBits ToBits(Extended x) { return x.bits; }

inline Extended Negate(Extended x) {
  x.bits.sign_exponent ^= kExtendedSign;
  return x;
}

namespace detail {

inline constexpr std::uint64_t kHalf = kIntegerBit;

// A finite nonzero value: significand * 2^(exponent - 16383 - 63), the
// significand normalized (bit 63 set). The exponent may lie below 1 (an
// extended subnormal, normalized) or beyond the format while computing.
struct Finite {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

inline bool IsNegative(Extended x) {
  return (x.bits.sign_exponent & kExtendedSign) != 0;
}
inline int BiasedExponent(Extended x) {
  return x.bits.sign_exponent & kExtendedMaxBiased;
}

// True for a normal value or a (pseudo-)subnormal one: the finite nonzero
// values the inline paths take. An exponent field of 0 weighs as 1.
inline bool Unpack(Extended x, Finite& out) {
  const int exponent = BiasedExponent(x);
  const std::uint64_t significand = x.bits.significand;
  out.negative = IsNegative(x);
  if (exponent != 0) {
    out.exponent = exponent;
    out.significand = significand;
    return exponent != kExtendedMaxBiased && (significand & kIntegerBit);
  }
  if (significand == 0) {
    out.exponent = 0;
    out.significand = 0;
    return false;
  }
  const int shift = std::countl_zero(significand);
  out.exponent = 1 - shift;
  out.significand = significand << shift;
  return true;
}

inline Extended Pack(bool negative, int exponent, std::uint64_t significand) {
  const auto sign = static_cast<std::uint16_t>(negative ? kExtendedSign : 0);
  return {{static_cast<std::uint16_t>(sign | exponent), significand}};
}

inline Extended Infinity(bool negative) {
  return Pack(negative, kExtendedMaxBiased, kIntegerBit);
}

inline int CountLeadingZeros(Uint128 m) {
  const auto high = static_cast<std::uint64_t>(m >> 64);
  if (high != 0) return std::countl_zero(high);
  return 64 + std::countl_zero(static_cast<std::uint64_t>(m));
}

// m >> count, with every bit shifted out ORed into bit 0 ("sticky"), so
// that rounding still sees whether anything below was nonzero.
inline Uint128 ShiftRightSticky(Uint128 m, int count) {
  if (count == 0) return m;
  if (count >= 128) return m != 0;
  const bool lost = (m << (128 - count)) != 0;
  return (m >> count) | static_cast<Uint128>(lost);
}

// Whether the 64 bits `kept` round up, `below` being the bits after them.
inline bool RoundsUp(std::uint64_t kept, std::uint64_t below) {
  return below > kHalf || (below == kHalf && (kept & 1) != 0);
}

// The out-of-line end of Round: a result below the smallest normal.
Flagged<Extended> RoundTiny(bool negative, int exponent, Uint128 m);

// Rounds the nonzero m * 2^(exponent - 16383 - 127) to 64 bits.
inline Flagged<Extended> Round(bool negative, int exponent, Uint128 m) {
  const int shift = CountLeadingZeros(m);
  m <<= shift;
  exponent -= shift;
  if (exponent < 1) [[unlikely]]
    return RoundTiny(negative, exponent, m);
  std::uint64_t kept = static_cast<std::uint64_t>(m >> 64);
  const auto below = static_cast<std::uint64_t>(m);
  if (RoundsUp(kept, below) && ++kept == 0) {
    kept = kIntegerBit;
    ++exponent;
  }
  if (exponent >= kExtendedMaxBiased) [[unlikely]]
    return {Infinity(negative), kFlagOverflow | kFlagInexact};
  return {Pack(negative, exponent, kept), below != 0 ? kFlagInexact : 0u};
}

// The magnitude bits of the double nearest significand x 2^(field - 1023 -
// 63), ties to even, for a significand with bit 63 set and a double
// exponent field from 1 to 2046. The significand's leading bit adds 1 to
// the field, and a carry out of the rounding one more: the field comes out
// right either way, and from 2046 the carry gives the infinity.
inline std::uint64_t RoundedMagnitude(std::uint64_t significand,
                                      std::uint64_t field) {
  const std::uint64_t kept = significand >> kBitsBelowDouble;
  const std::uint64_t below = significand & kBelowDouble;
  const std::uint64_t up =
      (below > kHalfBelowDouble) | ((below == kHalfBelowDouble) & kept);
  return ((field - 1) << kDoubleFractionBits) + kept + up;
}

// The out-of-line paths in software.cpp: operands that are not both finite
// and nonzero, doubles that are not normal, results too small for a normal
// double.
Flagged<Extended> AddSpecial(Extended x, Extended y);
Flagged<Extended> SubtractSpecial(Extended x, Extended y);
Flagged<Extended> MultiplySpecial(Extended x, Extended y);
Flagged<Extended> DivideSpecial(Extended x, Extended y);
Flagged<double> NarrowSpecial(Extended x);
Flagged<Extended> WidenSpecial(std::uint64_t bits);
Flagged<double> NarrowTiny(bool negative, int exponent,
                           std::uint64_t significand);

inline bool Below(const Finite& a, const Finite& b) {
  return a.exponent < b.exponent ||
         (a.exponent == b.exponent && a.significand < b.significand);
}

// The sum of two finite nonzero values.
inline Flagged<Extended> AddFinite(Finite a, Finite b) {
  if (Below(a, b)) std::swap(a, b);
  // 63 bits of room below each significand and one above for the carry.
  const Uint128 big = static_cast<Uint128>(a.significand) << 63;
  const Uint128 small = ShiftRightSticky(
      static_cast<Uint128>(b.significand) << 63, a.exponent - b.exponent);
  if (a.negative == b.negative)
    return Round(a.negative, a.exponent + 1, big + small);
  const Uint128 difference = big - small;
  // An exact zero difference is +0 when rounding to nearest.
  if (difference == 0) return {Pack(false, 0, 0), 0};
  return Round(a.negative, a.exponent + 1, difference);
}

}  // namespace detail

inline Flagged<Extended> Widen(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto exponent = static_cast<int>(DoubleExponent(bits));
  if (exponent == 0 || exponent == kDoubleMaxBiased) [[unlikely]]
    return detail::WidenSpecial(bits);
  return {detail::Pack(DoubleIsNegative(bits),
                       exponent - kDoubleBias + kExtendedBias,
                       DoubleSignificand(bits) << kBitsBelowDouble),
          0};
}

inline Flagged<Extended> Add(Extended x, Extended y) {
  detail::Finite a, b;
  if (!detail::Unpack(x, a) || !detail::Unpack(y, b)) [[unlikely]]
    return detail::AddSpecial(x, y);
  return detail::AddFinite(a, b);
}

inline Flagged<Extended> Subtract(Extended x, Extended y) {
  detail::Finite a, b;
  if (!detail::Unpack(x, a) || !detail::Unpack(y, b)) [[unlikely]]
    return detail::SubtractSpecial(x, y);
  b.negative = !b.negative;
  return detail::AddFinite(a, b);
}

inline Flagged<Extended> Multiply(Extended x, Extended y) {
  detail::Finite a, b;
  if (!detail::Unpack(x, a) || !detail::Unpack(y, b)) [[unlikely]]
    return detail::MultiplySpecial(x, y);
  const Uint128 product = static_cast<Uint128>(a.significand) * b.significand;
  return detail::Round(a.negative != b.negative,
                       a.exponent + b.exponent - kExtendedBias + 1, product);
}

inline Flagged<Extended> Divide(Extended x, Extended y) {
  detail::Finite a, b;
  if (!detail::Unpack(x, a) || !detail::Unpack(y, b)) [[unlikely]]
    return detail::DivideSpecial(x, y);
  // The dividend is shifted so that the quotient has exactly 64 bits.
  const int shift = a.significand >= b.significand ? 63 : 64;
  const Uint128 dividend = static_cast<Uint128>(a.significand) << shift;
  const auto quotient = static_cast<std::uint64_t>(dividend / b.significand);
  const auto remainder = static_cast<std::uint64_t>(dividend % b.significand);
  // The bits after the quotient: the first is whether the remainder is at
  // least half the divisor, the rest only whether anything is left.
  const bool half = remainder >= b.significand - remainder;
  const std::uint64_t left =
      half ? remainder - (b.significand - remainder) : remainder;
  const std::uint64_t below =
      (half ? detail::kHalf : 0) | static_cast<std::uint64_t>(left != 0);
  const Uint128 m = (static_cast<Uint128>(quotient) << 64) | below;
  return detail::Round(a.negative != b.negative,
                       a.exponent - b.exponent + kExtendedBias + 63 - shift, m);
}

inline Flagged<double> Narrow(Extended x) {
  detail::Finite a;
  if (!detail::Unpack(x, a)) [[unlikely]]
    return detail::NarrowSpecial(x);
  const int exponent = a.exponent - kExtendedBias + kDoubleBias;
  if (exponent < 1) [[unlikely]]
    return detail::NarrowTiny(a.negative, exponent, a.significand);
  const std::uint64_t sign = DoubleSignBit(a.negative);
  constexpr FloatFlags kOverflow = kFlagOverflow | kFlagInexact;
  if (exponent >= static_cast<int>(kDoubleMaxBiased)) [[unlikely]]
    return {std::bit_cast<double>(sign | kDoubleInfinity), kOverflow};
  const std::uint64_t magnitude = detail::RoundedMagnitude(
      a.significand, static_cast<std::uint64_t>(exponent));
  if (magnitude >= kDoubleInfinity) [[unlikely]]
    return {std::bit_cast<double>(sign | kDoubleInfinity), kOverflow};
  return {std::bit_cast<double>(sign | magnitude),
          (a.significand & kBelowDouble) != 0 ? kFlagInexact : 0u};
}

// The steps without their flags. The flags are values here, which the
// compiler drops; a normal value of the double's normal range below 2^1023
// (a typed operand, mostly) needs the rounding alone to narrow, with none
// of the checks for the other classes.
inline double NarrowValue(Extended x) {
  const auto biased = static_cast<std::uint64_t>(detail::BiasedExponent(x));
  // 2^-1022 up to 2^1023: double exponent fields 1 to 2045.
  constexpr std::uint64_t kNormalDoubleFrom =
      kExtendedBias + kDoubleMinExponent;
  constexpr std::uint64_t kNormalDoubleCount =
      kDoubleMaxExponent - kDoubleMinExponent;
  if (biased - kNormalDoubleFrom < kNormalDoubleCount &&
      (x.bits.significand & kIntegerBit)) [[likely]] {
    const std::uint64_t sign = DoubleSignBit(detail::IsNegative(x));
    return std::bit_cast<double>(
        sign | detail::RoundedMagnitude(x.bits.significand,
                                        biased - kExtendedBias + kDoubleBias));
  }
  return Narrow(x).value;
}
inline Extended WidenValue(double x) { return Widen(x).value; }
inline Extended AddValue(Extended x, Extended y) { return Add(x, y).value; }
inline Extended SubtractValue(Extended x, Extended y) {
  return Subtract(x, y).value;
}
inline Extended MultiplyValue(Extended x, Extended y) {
  return Multiply(x, y).value;
}
inline Extended DivideValue(Extended x, Extended y) {
  return Divide(x, y).value;
}

// Two doubles widened, one step and the result narrowed, flags unread:
// from the host's own double step where that gives the same value
// (twice_rounded.hpp), which is almost always, and step by step otherwise.
namespace detail {
template <bool (*host_step)(double, double, double&),
          Extended (*step)(Extended, Extended)>
inline double OnDoubles(double x, double y) {
  double z;
  if (host_step(x, y, z)) [[likely]]
    return z;
  return StepOnDoubles<WidenValue, NarrowValue, step>(x, y);
}
}  // namespace detail
inline double AddDoubles(double x, double y) {
  return detail::OnDoubles<twice_rounded::Add, AddValue>(x, y);
}
inline double SubtractDoubles(double x, double y) {
  return detail::OnDoubles<twice_rounded::Subtract, SubtractValue>(x, y);
}
inline double MultiplyDoubles(double x, double y) {
  return detail::OnDoubles<twice_rounded::Multiply, MultiplyValue>(x, y);
}
inline double DivideDoubles(double x, double y) {
  return detail::OnDoubles<twice_rounded::Divide, DivideValue>(x, y);
}

// The interface (interface.hpp), checked.
struct Interface {
  using Extended = software::Extended;
  static constexpr auto StartWorkingPrecision =
      &software::StartWorkingPrecision;
  static constexpr auto BeginGuardedSteps = &software::BeginGuardedSteps;
  static constexpr auto Widen = &software::Widen;
  static constexpr auto Add = &software::Add;
  static constexpr auto Subtract = &software::Subtract;
  static constexpr auto Multiply = &software::Multiply;
  static constexpr auto Divide = &software::Divide;
  static constexpr auto Narrow = &software::Narrow;
  static constexpr auto WidenValue = &software::WidenValue;
  static constexpr auto AddValue = &software::AddValue;
  static constexpr auto SubtractValue = &software::SubtractValue;
  static constexpr auto MultiplyValue = &software::MultiplyValue;
  static constexpr auto DivideValue = &software::DivideValue;
  static constexpr auto NarrowValue = &software::NarrowValue;
  static constexpr auto AddDoubles = &software::AddDoubles;
  static constexpr auto SubtractDoubles = &software::SubtractDoubles;
  static constexpr auto MultiplyDoubles = &software::MultiplyDoubles;
  static constexpr auto DivideDoubles = &software::DivideDoubles;
  static constexpr auto Negate = &software::Negate;
  static constexpr auto FromBits = &software::FromBits;
  static constexpr auto ToBits = &software::ToBits;
};
static_assert(WorkingPrecision<Interface>);

}  // namespace shisoku::software
