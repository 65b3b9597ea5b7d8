#include "console/working_precision/decimal_to_extended.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <utility>

#include "console/number_formats/integer_powers.hpp"
#include "console/number_formats/uint128.hpp"
#include "console/working_precision/decimal_compare.hpp"
#include "console/working_precision/decimal_digits.hpp"
#include "console/working_precision/decimal_powers.hpp"

namespace shisoku::decimal_route {
namespace {

using exact::CompareDecimalWithBinary;

// The significant digits of a decimal, neither the first nor the last of
// them zero, times 10^scale.
struct DecimalNumber {
  std::string_view digits;
  std::int64_t scale;
};

// Beyond these leading-digit exponents no digits bring the value back: from
// 10^4933 on it exceeds the largest extended (about 1.19e4932), and below
// 10^-4951 it is under half the smallest subnormal (about 3.65e-4951).
constexpr std::int64_t kBeyondLargest = 4933;
constexpr std::int64_t kBelowSmallest = -4952;

// The unit of the last significand bit of a subnormal.
constexpr std::int64_t kSubnormalUnit = kExtendedSubnormalUnit;

// 10^n = 5^n x 2^n, and 5^0 .. 5^27 fit in 64 bits (5^27 < 2^63).
constexpr int kMaxExactPower = kMaxShortScale;
static_assert(kFivePowers.size() == kMaxExactPower + 1);

// 38 digits always fit in 128 bits: 10^38 < 2^127.
constexpr std::size_t kApproximatedDigits = 38;

int BitLength(Uint128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? 64 + std::bit_width(high)
                   : std::bit_width(static_cast<std::uint64_t>(x));
}

// The value digits x 10^scale lies in [z, z + error] x 2^exponent; with
// `sticky` (and no error) strictly between z and z + 1.
struct Approximation {
  Uint128 z;
  std::int64_t exponent;
  Uint128 error;
  bool sticky;
};

Flagged<ExtendedBits> Infinity() {
  return {{kExtendedMaxBiased, kIntegerBit}, kFlagOverflow | kFlagInexact};
}

// significand x 2^unit, significand below 2^64 or exactly 2^64 after a
// carry; `unit` is -16445 for a subnormal or zero.
Flagged<ExtendedBits> Assemble(Uint128 significand, std::int64_t unit,
                               bool inexact) {
  if (significand >> 64 != 0) {
    significand >>= 1;
    ++unit;
  }
  const auto bits = static_cast<std::uint64_t>(significand);
  const FloatFlags rounded = inexact ? kFlagInexact : 0;
  if (bits < kIntegerBit) {
    return {{0, bits}, inexact ? kFlagUnderflow | kFlagInexact : 0};
  }
  const std::int64_t biased = unit + 63 + kExtendedBias;
  if (biased >= kExtendedMaxBiased) return Infinity();
  return {{static_cast<std::uint16_t>(biased), bits}, rounded};
}

// Whether the value, rounded to 64 bits with no lower limit on the
// exponent, stays below 2^-16382: that is, below the middle between
// (1 - 2^-64) x 2^-16382 and 2^-16382. Only asked when the subnormal
// rounding reached 2^-16382 from below.
bool TinyBeforeLimit(const DecimalNumber& number) {
  const Uint128 middle = (Uint128{1} << 65) - 1;
  return CompareDecimalWithBinary(number.digits, number.scale, middle,
                                  kExtendedMinExponent - 65) < 0;
}

// The one rounding: to 64 bits, or at 2^-16445 for subnormals. Where the
// approximation leaves the direction or the exactness open, the digits
// themselves are compared with the binary value in question. `a` is a
// truncated product: its top bit at 127, and an error, so that the value
// is never taken to be exact without the comparison.
Flagged<ExtendedBits> Round(const DecimalNumber& number, Approximation a) {
  assert(BitLength(a.z) == 128 && a.error != 0);
  const std::int64_t unit =
      std::max<std::int64_t>(a.exponent + 127 - 63, kSubnormalUnit);
  std::int64_t shift = unit - a.exponent;  // 64, or more for a subnormal
  if (shift > 127) {
    // Deep below the subnormals: give up bits for room, as error.
    const std::int64_t drop = shift - 127;
    a.z = drop >= 128 ? 0 : a.z >> drop;
    a.error = (drop >= 128 ? 0 : a.error >> drop) + 2;
    shift = 127;
  }
  const Uint128 one = Uint128{1} << shift;
  const Uint128 half = one >> 1;
  const Uint128 rest = a.z & (one - 1);
  const Uint128 truncated = a.z >> shift;

  bool up = false;
  bool inexact = true;
  if (rest <= half && half - rest <= a.error) {
    const int side = CompareDecimalWithBinary(number.digits, number.scale,
                                              2 * truncated + 1, unit - 1);
    up = side > 0 || (side == 0 && (truncated & 1) != 0);
  } else if (rest < half) {
    inexact = rest != 0 || CompareDecimalWithBinary(number.digits, number.scale,
                                                    truncated, unit) != 0;
  } else {
    up = true;
    inexact = one - rest > a.error ||
              CompareDecimalWithBinary(number.digits, number.scale,
                                       truncated + 1, unit) != 0;
  }

  const Uint128 rounded = truncated + (up ? 1 : 0);
  Flagged<ExtendedBits> result = Assemble(rounded, unit, inexact);
  if (unit == kSubnormalUnit && up && rounded == kIntegerBit &&
      TinyBeforeLimit(number)) {
    result.raised |= kFlagUnderflow;
  }
  return result;
}

// Divides a 128-bit number held in four 32-bit limbs, most significant
// first, by a constant below 2^32, in place, and returns the remainder.
// Every step divides 64 bits by the constant, which compilers turn into a
// multiplication.
template <std::uint64_t divisor>
std::uint64_t DivideLimbs(std::array<std::uint64_t, 4>& limbs) {
  static_assert(divisor < (std::uint64_t{1} << 32));
  std::uint64_t remainder = 0;
  for (std::uint64_t& limb : limbs) {
    const std::uint64_t part = remainder << 32 | limb;
    limb = part / divisor;
    remainder = part % divisor;
  }
  return remainder;
}

// Divides the limbs by 5^k, 5^13 (the largest power below 2^32) at a
// time; true when anything was left over.
template <int k>
bool DivideByFivePower(std::array<std::uint64_t, 4>& limbs) {
  if constexpr (k > 13) {
    const bool left = DivideLimbs<kFivePowers[13]>(limbs) != 0;
    return DivideByFivePower<k - 13>(limbs) || left;
  } else {
    return DivideLimbs<kFivePowers[k]>(limbs) != 0;
  }
}

// integer / 5^k for k <= 27: the integer, normalized and moved up by 64
// bits, divided by 5^k a part below 2^32 at a time. The quotient
// keeps at least 65 bits (2^127 / 5^27 > 2^64), the remainders are the
// sticky bit: the one rounding then sees the exact value.
template <int k>
Approximation QuotientByFivePower(std::uint64_t integer) {
  const int lift = std::countl_zero(integer);
  const std::uint64_t n = integer << lift;
  std::array<std::uint64_t, 4> limbs = {n >> 32, n & 0xFFFFFFFF, 0, 0};
  const bool sticky = DivideByFivePower<k>(limbs);
  const Uint128 quotient =
      Uint128{limbs[0] << 32 | limbs[1]} << 64 | (limbs[2] << 32 | limbs[3]);
  return {quotient, -64 - lift - k, 0, sticky};
}

template <int... k>
constexpr auto MakeQuotients(std::integer_sequence<int, k...>) {
  return std::array<Approximation (*)(std::uint64_t), sizeof...(k)>{
      &QuotientByFivePower<k + 1>...};
}
constexpr auto kQuotients =
    MakeQuotients(std::make_integer_sequence<int, kMaxExactPower>{});

// The rounding of an exact value (error 0) that lies well inside the
// normal range, as every value of the short path does (10^-27 to 10^47):
// with z moved up to fill all 128 bits, the high half is the significand,
// and the low half says which way to round.
Flagged<ExtendedBits> RoundNormal(const Approximation& a) {
  const int lift = 128 - BitLength(a.z);
  const Uint128 z = a.z << lift;
  std::uint64_t significand = static_cast<std::uint64_t>(z >> 64);
  const auto rest = static_cast<std::uint64_t>(z);
  std::int64_t biased = a.exponent + 127 - lift + kExtendedBias;
  const bool inexact = rest != 0 || a.sticky;
  const bool up = rest > kIntegerBit ||
                  (rest == kIntegerBit && (a.sticky || (significand & 1)));
  if (up && ++significand == 0) {  // carried into the next power of two
    significand = kIntegerBit;
    ++biased;
  }
  return {{static_cast<std::uint16_t>(biased), significand},
          inexact ? kFlagInexact : 0};
}

// An integer below 10^19 and |scale| <= 27: the integer times 5^scale,
// exact in 128 bits, or divided by 5^-scale with the remainder as sticky
// bit; the power of two is the exponent.
Approximation ExactProduct(std::uint64_t integer, std::int64_t scale) {
  if (scale >= 0) {
    return {Uint128{integer} * kFivePowers[static_cast<std::size_t>(scale)],
            scale, 0, false};
  }
  return kQuotients[static_cast<std::size_t>(-scale - 1)](integer);
}

// The high 128 bits of a x b, and how many bits were dropped below them.
struct Leading {
  Uint128 bits;
  int dropped;
};
Leading LeadingProduct(Uint128 a, Uint128 b) {
  const Uint128 mask = ~std::uint64_t{0};
  const Uint128 a1 = a >> 64, a0 = a & mask, b1 = b >> 64, b0 = b & mask;
  const Uint128 low = a0 * b0;
  const Uint128 mid1 = a1 * b0;
  const Uint128 mid2 = a0 * b1;
  const Uint128 middle = (low >> 64) + (mid1 & mask) + (mid2 & mask);
  const Uint128 high = a1 * b1 + (mid1 >> 64) + (mid2 >> 64) + (middle >> 64);
  const Uint128 low_half = (middle << 64) | (low & mask);
  if (high == 0) return {low_half, 0};
  const int lift = 128 - BitLength(high);
  if (lift == 0) return {high, 128};
  return {(high << lift) | (low_half >> (128 - lift)), 128 - lift};
}

// (1 + 2^-127)^2 (1 + 10^-37) - 1 of a 128-bit product is under 46 units
// of its last bit, one more for the last truncation.
constexpr Uint128 kProductError = 64;

// The leading (up to 38) digits times the power of ten for the rest of the
// scale, both truncated: 10^(28a) from the table, times an exact 5^b x 2^b.
// Every truncation lowers the product, by under 2^-122 of it in all, which
// is under 64 units of the last of its 128 bits.
Approximation TruncatedProduct(std::string_view digits, std::int64_t scale) {
  const std::size_t count = std::min(digits.size(), kApproximatedDigits);
  const std::size_t first = std::min<std::size_t>(count, 19);
  Uint128 leading = DigitsValue(digits.substr(0, first));
  if (count > first) {
    const std::string_view next = digits.substr(first, count - first);
    Uint128 lift = 1;
    for (std::size_t i = 0; i < next.size(); ++i) lift *= 10;
    leading = leading * lift + DigitsValue(next);
  }
  const std::int64_t power =
      scale + static_cast<std::int64_t>(digits.size() - count);
  const std::int64_t step = decimal_powers::kStep;
  const std::int64_t index =
      (power >= 0 ? power / step : -((-power + step - 1) / step));
  const std::int64_t rest = power - index * step;  // 0 .. 27
  const decimal_powers::Power& p =
      decimal_powers::kPowers[static_cast<std::size_t>(index -
                                                       decimal_powers::kFirst)];

  const Uint128 table = (Uint128{p.high} << 64) | p.low;
  const Leading ten =
      LeadingProduct(table, kFivePowers[static_cast<std::size_t>(rest)]);
  const Leading product = LeadingProduct(leading, ten.bits);
  return {product.bits, p.exponent + rest + ten.dropped + product.dropped,
          kProductError, false};
}

// The short route by multiplication: m, the integer normalized to
// [2^63, 2^64), times 5^scale moved up to fill 64 bits (exact), or times
// a 128-bit truncation of 5^scale (close enough but within a few units of
// a rounding boundary, which go to CloseToCall). The powers of two of
// 10^scale = 5^scale x 2^scale are all in the biased exponent.
//
// For scale = -k, T = floor(2^(127 + w) / 5^k), w the bit width of 5^k,
// so that 2^127 <= T < 2^128. The error bound: let X = 2^(127 + w) / 5^k.
// 5^k divides no power of two, so X - T lies in (0, 1), and m X = m T + e
// with 0 < e < m < 2^64. Of the 192 bits of m T = m T_high 2^64 + m T_low
// the product keeps Q = m T_high + floor(m T_low / 2^64), dropping under
// 2^64 more: m X lies strictly between Q 2^64 and Q 2^64 + 2^65. Shifted
// so that the top word holds the 64-bit significand, the true bits below
// it are `rest` plus something in (0, 4) of its units (in (0, 2) without
// the shift). The rounding asks only on which side of 2^63 (half) and of
// 2^64 (the next significand up) they lie; (rest, rest + 4) contains
// neither when rest mod 2^63 <= 2^63 - 4, and then the value is neither a
// tie nor exact, as both would sit on such a multiple.
//
// Which decimals come closer: below its last bit the value has j / 5^k
// of a unit for an integer j (it is an integer over 5^k times a power of
// two), so the true rest is j 2^64 / 5^k, at least 2^63 / 5^k from every
// multiple of 2^63 unless 5^k divides 2 j: an exact quotient. For k <= 26
// that is over 6 units, out of reach of the 3 on either side; for k = 27
// it is 1.24, and the tests try the only candidates, j = 1,
// (5^27 - 1) / 2, (5^27 + 1) / 2 and 5^27 - 1.
struct ShortPower {
  std::uint64_t high;  // 5^scale moved up, or T's top half
  std::uint64_t low;   // T's low half, 0 for scale >= 0
  // For a product whose top bit is at 127 (scale >= 0) or 191 (scale <
  // 0), less the integer's lift.
  std::int64_t biased;
  // 1 / 5^-scale modulo 2^64, for the exact quotients.
  std::uint64_t inverse;
};

// floor(2^(127 + w) / 5^k) by long division, one bit at a time.
constexpr Uint128 TruncatedReciprocal(std::uint64_t five, int width) {
  Uint128 t = 0;
  std::uint64_t remainder = 1;
  for (int i = 0; i < 127 + width; ++i) {
    remainder <<= 1;
    t <<= 1;
    if (remainder >= five) {
      remainder -= five;
      t |= 1;
    }
  }
  return t;
}

constexpr std::array<ShortPower, 2 * kMaxExactPower + 1> MakeShortPowers() {
  std::array<ShortPower, 2 * kMaxExactPower + 1> powers{};
  for (int k = 0; k <= kMaxExactPower; ++k) {
    const std::uint64_t five = kFivePowers[static_cast<std::size_t>(k)];
    const int shift = std::countl_zero(five);
    // m 2^-lift x (five 2^shift) 2^-shift x 2^k, the top 64 of the
    // product's 128 bits as significand: 2^(64 + 63 + k - shift - lift).
    powers[static_cast<std::size_t>(kMaxExactPower + k)] = {
        five << shift, 0, kExtendedBias + 127 + k - shift, 0};
    if (k == 0) continue;
    // m 2^-lift x X 2^-(127 + w) x 2^-k, bits 191 .. 128 of m X as
    // significand: 2^(128 + 63 - 127 - w - k - lift).
    const int width = 64 - shift;
    const Uint128 t = TruncatedReciprocal(five, width);
    // Newton's step doubles the correct low bits; five x five = 1 mod 8.
    std::uint64_t inverse = five;
    for (int i = 0; i < 5; ++i) inverse *= 2 - five * inverse;
    powers[static_cast<std::size_t>(kMaxExactPower - k)] = {
        static_cast<std::uint64_t>(t >> 64), static_cast<std::uint64_t>(t),
        kExtendedBias + 64 - width - k, inverse};
  }
  return powers;
}
constexpr auto kShortPowers = MakeShortPowers();

constexpr const ShortPower& PowerFor(int scale) {
  return kShortPowers[static_cast<std::size_t>(kMaxExactPower + scale)];
}
static_assert(PowerFor(0).high == kIntegerBit);
static_assert(PowerFor(1).high == 0xA000000000000000u);  // 5 = 0b101
static_assert(PowerFor(2).high == 0xC800000000000000u);  // 25 = 0b11001
// 1/5 = 0x0.333..., 1/25 = 0x0.0A3D7 0A3D7 ...
static_assert(PowerFor(-1).high == 0xCCCCCCCCCCCCCCCCu &&
              PowerFor(-1).low == 0xCCCCCCCCCCCCCCCCu);
static_assert(PowerFor(-2).high == 0xA3D70A3D70A3D70Au &&
              PowerFor(-2).low == 0x3D70A3D70A3D70A3u);
// 5 x 0xCCCCCCCCCCCCCCCD = 4 x 2^64 + 1.
static_assert(PowerFor(-1).inverse == 0xCCCCCCCCCCCCCCCDu);
static_assert(PowerFor(-27).inverse * kFivePowers[27] == 1);
// 1 x 10^1: 0xA000000000000000 x 2^-60 (top bit at 126, one below);
// 1 x 10^-1: 0xCCCCCCCCCCCCCCCD x 2^-67 (top bit at 190).
static_assert(PowerFor(1).biased - 63 - 1 == 0x4002);
static_assert(PowerFor(-1).biased - 63 - 1 == 0x3FFB);

// rest | 2^63 from here on is within 3 units below a multiple of 2^63.
constexpr std::uint64_t kCloseToCall = ~std::uint64_t{0} - 2;

// A product's top bit is at one of two places; from the lower one the
// significand moves up by a bit, taking the next one from below it.
// With no branch: which place it is follows the digits typed, as often one
// as the other.
void MoveUpOnce(std::uint64_t& bits, std::uint64_t& rest,
                std::int64_t& biased) {
  const std::uint64_t up = ~bits >> 63;  // 1 when the top bit is clear
  bits = bits << up | (rest >> 63 & up);
  rest <<= up;
  biased -= static_cast<std::int64_t>(up);
}

// A value too close to a rounding boundary for the product: an exact
// quotient by 5^k (an integer times 2^-k, below 2^64), or else the exact
// division. Out of line, so that the common routes need no registers saved.
[[gnu::noinline]] PackedExtended CloseToCall(std::uint64_t significand,
                                             int scale) {
  const std::uint64_t five = kFivePowers[static_cast<std::size_t>(-scale)];
  const std::uint64_t quotient = significand * PowerFor(scale).inverse;
  if (Uint128{quotient} * five == significand) {
    const int lift = std::countl_zero(quotient);
    return Packed(quotient << lift, kExtendedBias + 63 - lift + scale, 0);
  }
  const Flagged<ExtendedBits> exact =
      ShortDecimalToExtendedExactly(significand, scale);
  return Packed(exact.value.significand, exact.value.sign_exponent,
                exact.raised);
}

}  // namespace

Flagged<ExtendedBits> LongDecimalToExtended(std::string_view integer_digits,
                                            std::string_view fraction_digits,
                                            std::int64_t scale) {
  // Leading zeros hold no value; trailing ones move into the scale, which
  // keeps the comparisons' integers short.
  integer_digits.remove_prefix(
      std::min(integer_digits.find_first_not_of('0'), integer_digits.size()));
  if (integer_digits.empty()) {
    fraction_digits.remove_prefix(std::min(
        fraction_digits.find_first_not_of('0'), fraction_digits.size()));
  }
  const auto drop_trailing_zeros = [&scale](std::string_view& digits) {
    const std::size_t kept = digits.find_last_not_of('0') + 1;  // 0 if none
    scale += static_cast<std::int64_t>(digits.size() - kept);
    digits.remove_suffix(digits.size() - kept);
  };
  drop_trailing_zeros(fraction_digits);
  if (fraction_digits.empty()) drop_trailing_zeros(integer_digits);

  // The digits either side of the point close up, one run.
  std::array<char, kMaxDecimalDigits> joined;
  std::string_view digits =
      integer_digits.empty() ? fraction_digits : integer_digits;
  if (!integer_digits.empty() && !fraction_digits.empty()) {
    assert(integer_digits.size() + fraction_digits.size() <= joined.size());
    std::memcpy(joined.data(), integer_digits.data(), integer_digits.size());
    std::memcpy(joined.data() + integer_digits.size(), fraction_digits.data(),
                fraction_digits.size());
    digits = {joined.data(), integer_digits.size() + fraction_digits.size()};
  }

  if (digits.empty()) return {{}, 0};
  const std::int64_t leading =
      scale + static_cast<std::int64_t>(digits.size()) - 1;
  if (leading >= kBeyondLargest) return Infinity();
  if (leading <= kBelowSmallest) {
    return {{}, kFlagUnderflow | kFlagInexact};
  }
  const DecimalNumber number{digits, scale};
  return Round(number, TruncatedProduct(number.digits, number.scale));
}

Flagged<ExtendedBits> ShortDecimalToExtendedExactly(std::uint64_t significand,
                                                    int scale) {
  assert(significand != 0);
  return RoundNormal(ExactProduct(significand, scale));
}

PackedExtended ShortDecimalToPacked(std::uint64_t significand, int scale) {
  if (significand == 0) return {0, 0};
  const int lift = std::countl_zero(significand);
  const std::uint64_t m = significand << lift;
  if (scale == 0) return Packed(m, kExtendedBias + 63 - lift, 0);
  const ShortPower& power = PowerFor(scale);
  std::int64_t biased = power.biased - lift;
  if (scale > 0) {
    const Uint128 product = Uint128{m} * power.high;
    auto bits = static_cast<std::uint64_t>(product >> 64);
    auto rest = static_cast<std::uint64_t>(product);
    MoveUpOnce(bits, rest, biased);
    if (rest == 0) return Packed(bits, biased, 0);  // as typed: 35e1
    // Up past half, or at half to an even significand: when
    // rest + 2^63 - 1 + the last bit carries out.
    const std::uint64_t sum = rest + (kIntegerBit - 1 + (bits & 1));
    bits += sum < rest ? 1 : 0;
    if (bits == 0) {  // carried into the next power of two
      bits = kIntegerBit;
      ++biased;
    }
    return Packed(bits, biased, kFlagInexact);
  }

  // The top 128 bits, added in words: GCC's 128-bit addition of a word
  // takes one more register.
  const Uint128 upper = Uint128{m} * power.high;
  const auto lower = static_cast<std::uint64_t>((Uint128{m} * power.low) >> 64);
  auto rest = static_cast<std::uint64_t>(upper) + lower;
  auto bits = static_cast<std::uint64_t>(upper >> 64) + (rest < lower ? 1 : 0);
  MoveUpOnce(bits, rest, biased);
  if ((rest | kIntegerBit) >= kCloseToCall) {
    return CloseToCall(significand, scale);
  }
  // Never carries: within half a unit below 2^e, n x 10^-k would make
  // 5^k - n x 2^c lie in (0, 5^k x 2^-65], c = -(e + k), with no integer
  // there (for e + k >= 0, 2^e x 10^k - n in (0, 1) instead).
  return Packed(bits + (rest >> 63), biased, kFlagInexact);
}

}  // namespace shisoku::decimal_route
