// The uncommon ends of the software working precision: results below the
// smallest normal, and operands that are zero, infinite, NaN or encodings
// the x87 rejects.
//
// The program only ever computes with finite values. The rest need only a
// defined answer and no crash; they follow the x87's rules for NaNs and
// invalid operands where that was simple, and the fuzzer and differential
// test on x86 have found no difference there either, but nothing relies on
// it.
#include "console/working_precision/software.hpp"

#include <optional>

namespace shisoku::software::detail {
namespace {

constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

// What the x87 returns for an invalid operation: a negative quiet NaN.
constexpr Extended kIndefinite = {{0xFFFF, 0xC000000000000000}};

enum class Kind { kFinite, kZero, kInfinity, kNaN, kUnsupported };

Kind KindOf(Extended x) {
  const int exponent = BiasedExponent(x);
  const std::uint64_t significand = x.bits.significand;
  if (exponent == 0) return significand == 0 ? Kind::kZero : Kind::kFinite;
  // An unnormal, pseudo-infinity or pseudo-NaN lacks the integer bit.
  if ((significand & kIntegerBit) == 0) return Kind::kUnsupported;
  if (exponent != kExtendedMaxBiased) return Kind::kFinite;
  return significand == kIntegerBit ? Kind::kInfinity : Kind::kNaN;
}

bool IsSignaling(Extended x) { return (x.bits.significand & kQuietBit) == 0; }

Extended Quieted(Extended x) {
  x.bits.significand |= kQuietBit;
  return x;
}

// The answer when an operand is a NaN or an encoding the x87 rejects. A
// signaling NaN raises invalid; of two NaNs the larger significand wins (a
// quiet one over a signaling one, as its bit 62 is set), and of two with
// the same significand the positive one.
std::optional<Flagged<Extended>> NotANumber(Extended x, Extended y) {
  const Kind kx = KindOf(x);
  const Kind ky = KindOf(y);
  if (kx == Kind::kUnsupported || ky == Kind::kUnsupported)
    return Flagged<Extended>{kIndefinite, kFlagInvalid};
  const bool x_nan = kx == Kind::kNaN;
  const bool y_nan = ky == Kind::kNaN;
  if (!x_nan && !y_nan) return std::nullopt;
  const bool signaling = (x_nan && IsSignaling(x)) || (y_nan && IsSignaling(y));
  const FloatFlags flags = signaling ? kFlagInvalid : 0u;
  if (!y_nan) return Flagged<Extended>{Quieted(x), flags};
  if (!x_nan) return Flagged<Extended>{Quieted(y), flags};
  if (x.bits.significand != y.bits.significand) {
    const Extended larger = x.bits.significand > y.bits.significand ? x : y;
    return Flagged<Extended>{Quieted(larger), flags};
  }
  return Flagged<Extended>{Quieted(IsNegative(x) ? y : x), flags};
}

Extended Zero(bool negative) { return Pack(negative, 0, 0); }

// A finite value written again: exact, and in the canonical encoding (a
// pseudo-subnormal comes out with exponent field 1).
Flagged<Extended> Rewritten(Extended x) {
  Finite a;
  Unpack(x, a);
  return Round(a.negative, a.exponent,
               static_cast<Uint128>(a.significand) << 64);
}

}  // namespace

Flagged<Extended> RoundTiny(bool negative, int exponent, Uint128 m) {
  // Tininess is decided after rounding to 64 bits with an unbounded
  // exponent: a value just below the smallest normal whose top 64 bits are
  // all ones and round up is not tiny. A product can land there:
  // (2^64 - 2^10)(2^63 + 2^9) = 2^127 - 2^19.
  const std::uint64_t all_ones = ~std::uint64_t{0};
  const bool tiny =
      !(exponent == 0 && static_cast<std::uint64_t>(m >> 64) == all_ones &&
        RoundsUp(all_ones, static_cast<std::uint64_t>(m)));
  m = ShiftRightSticky(m, 1 - exponent);
  auto kept = static_cast<std::uint64_t>(m >> 64);
  const auto below = static_cast<std::uint64_t>(m);
  if (RoundsUp(kept, below)) ++kept;
  // A carry into the integer bit makes it the smallest normal, field 1.
  const Extended result = Pack(negative, static_cast<int>(kept >> 63), kept);
  if (below == 0) return {result, 0};
  return {result, kFlagInexact | (tiny ? kFlagUnderflow : 0u)};
}

Flagged<double> NarrowTiny(bool negative, int exponent,
                           std::uint64_t significand) {
  // Tiny unless rounding to 53 bits carries up to the smallest normal: the
  // top 53 bits all ones, and the bits below them at least half.
  const bool tiny =
      !(exponent == 0 &&
        significand >= ~std::uint64_t{0} - kBelowDouble + kHalfBelowDouble);
  const Uint128 m = ShiftRightSticky(static_cast<Uint128>(significand) << 64,
                                     kBitsBelowDouble + 1 - exponent);
  const auto kept = static_cast<std::uint64_t>(m >> 64);
  const auto below = static_cast<std::uint64_t>(m);
  // The double's subnormal fraction; a carry into bit 52 is the smallest
  // normal's exponent field.
  const std::uint64_t magnitude = kept + RoundsUp(kept, below);
  const std::uint64_t sign = DoubleSignBit(negative);
  const double result = std::bit_cast<double>(sign | magnitude);
  if (below == 0) return {result, 0};
  return {result, kFlagInexact | (tiny ? kFlagUnderflow : 0u)};
}

Flagged<Extended> WidenSpecial(std::uint64_t bits) {
  const bool negative = DoubleIsNegative(bits);
  const std::uint64_t fraction = DoubleFraction(bits);
  if ((bits & kDoubleInfinity) == 0) {
    if (fraction == 0) return {Zero(negative), 0};
    // A subnormal double is a normal extended value.
    const int shift = std::countl_zero(fraction);
    return {
        Pack(negative,
             kExtendedBias + kDoubleMinExponent - (shift - kBitsBelowDouble),
             fraction << shift),
        0};
  }
  if (fraction == 0) return {Infinity(negative), 0};
  const Extended nan = Pack(negative, kExtendedMaxBiased,
                            DoubleSignificand(bits) << kBitsBelowDouble);
  return {Quieted(nan), IsSignaling(nan) ? kFlagInvalid : 0u};
}

Flagged<double> NarrowSpecial(Extended x) {
  const std::uint64_t sign = DoubleSignBit(IsNegative(x));
  switch (KindOf(x)) {
    case Kind::kZero:
      return {std::bit_cast<double>(sign), 0};
    case Kind::kInfinity:
      return {std::bit_cast<double>(sign | kDoubleInfinity), 0};
    case Kind::kNaN: {
      const std::uint64_t fraction =
          DoubleFraction(x.bits.significand >> kBitsBelowDouble);
      const std::uint64_t bits =
          sign | kDoubleInfinity | kDoubleQuietBit | fraction;
      return {std::bit_cast<double>(bits), IsSignaling(x) ? kFlagInvalid : 0u};
    }
    case Kind::kUnsupported:
    case Kind::kFinite:  // not reached: Narrow takes finite values inline
      break;
  }
  return {std::bit_cast<double>(std::uint64_t{0xFFF8000000000000}),
          kFlagInvalid};
}

Flagged<Extended> AddSpecial(Extended x, Extended y) {
  if (auto nan = NotANumber(x, y)) return *nan;
  const Kind kx = KindOf(x);
  const Kind ky = KindOf(y);
  if (kx == Kind::kInfinity && ky == Kind::kInfinity) {
    if (IsNegative(x) != IsNegative(y)) return {kIndefinite, kFlagInvalid};
    return {x, 0};
  }
  if (kx == Kind::kInfinity) return {x, 0};
  if (ky == Kind::kInfinity) return {y, 0};
  // At least one zero. Two zeros sum to -0 only when both are negative.
  if (kx == Kind::kZero && ky == Kind::kZero)
    return {Zero(IsNegative(x) && IsNegative(y)), 0};
  return Rewritten(kx == Kind::kZero ? y : x);
}

// A NaN keeps its sign: only a number is negated.
Flagged<Extended> SubtractSpecial(Extended x, Extended y) {
  if (auto nan = NotANumber(x, y)) return *nan;
  return AddSpecial(x, Negate(y));
}

Flagged<Extended> MultiplySpecial(Extended x, Extended y) {
  if (auto nan = NotANumber(x, y)) return *nan;
  const Kind kx = KindOf(x);
  const Kind ky = KindOf(y);
  const bool negative = IsNegative(x) != IsNegative(y);
  const bool infinite = kx == Kind::kInfinity || ky == Kind::kInfinity;
  const bool zero = kx == Kind::kZero || ky == Kind::kZero;
  if (infinite && zero) return {kIndefinite, kFlagInvalid};
  if (infinite) return {Infinity(negative), 0};
  return {Zero(negative), 0};
}

Flagged<Extended> DivideSpecial(Extended x, Extended y) {
  if (auto nan = NotANumber(x, y)) return *nan;
  const Kind kx = KindOf(x);
  const Kind ky = KindOf(y);
  const bool negative = IsNegative(x) != IsNegative(y);
  if (kx == ky) return {kIndefinite, kFlagInvalid};  // 0/0 or inf/inf
  if (kx == Kind::kInfinity) return {Infinity(negative), 0};
  if (ky == Kind::kInfinity || kx == Kind::kZero) return {Zero(negative), 0};
  return {Infinity(negative), kFlagZeroDivide};  // finite nonzero / 0
}

}  // namespace shisoku::software::detail
