#include "console/decimal_value.hpp"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "console/float_faults.hpp"

namespace shisoku {
namespace {

// 10^0 .. 10^27 are exact in a 64-bit significand: 5^27 < 2^64.
constexpr int kMaxExactPower = 27;

constexpr std::array<long double, kMaxExactPower + 1> MakePowersOfTen() {
  std::array<long double, kMaxExactPower + 1> powers{};
  long double p = 1.0L;
  for (auto& power : powers) {
    power = p;
    p *= 10.0L;
  }
  return powers;
}
constexpr auto kPowersOfTen = MakePowersOfTen();

// Beyond these leading-digit exponents no digits can bring the value back
// into the double-extended range (about 3.6e-4951 to 1.2e4932).
constexpr std::int64_t kBeyondLargest = 4933;
constexpr std::int64_t kBelowSmallest = -4952;

// At most 19 digits form an integer below 2^64, which the working precision
// holds exactly; one multiplication or division by an exact power of ten is
// then the single correct rounding to 64 bits.
long double ExactPowerPath(std::string_view digits, std::int64_t scale) {
  std::uint64_t integer = 0;
  for (const char d : digits) integer = integer * 10 + (d - '0');
  long double value = static_cast<long double>(integer);
  PinValue(value);
  if (scale >= 0) return value * kPowersOfTen[scale];
  return value / kPowersOfTen[-scale];
}

// Everything else: the C library's conversion, which rounds the exact decimal
// value correctly to the 64-bit significand.
// Infinity, with the overflow raised by an x87 operation of our own rather
// than trusted to a C library (some raise nothing, or raise it elsewhere).
long double Overflow() {
  long double huge = LDBL_MAX;
  PinValue(huge);
  huge *= 2;
  PinValue(huge);
  return huge;
}

long double GeneralPath(std::string_view digits, std::int64_t scale) {
  const std::int64_t leading_exponent =
      scale + static_cast<std::int64_t>(digits.size()) - 1;
  if (leading_exponent > kBeyondLargest) return Overflow();
  if (leading_exponent < kBelowSmallest) return 0.0L;

  // 255 digits, "e", a sign, at most five exponent digits and a NUL.
  std::array<char, 272> text{};
  std::size_t size = digits.copy(text.data(), 255);
  text[size++] = 'e';
  std::to_chars(text.data() + size, text.data() + text.size() - 1, scale);
  long double value = std::strtold(text.data(), nullptr);
  PinValue(value);
  return std::isinf(value) ? Overflow() : value;
}

}  // namespace

long double WorkingValue(const DecimalNumber& number) {
  if (number.digits.empty()) return 0.0L;
  if (number.digits.size() <= 19 && number.scale >= -kMaxExactPower &&
      number.scale <= kMaxExactPower) {
    return ExactPowerPath(number.digits, number.scale);
  }
  return GeneralPath(number.digits, number.scale);
}

}  // namespace shisoku
