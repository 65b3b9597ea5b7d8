#include "console/working_precision/decimal_to_extended.hpp"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "console/working_precision/x87.hpp"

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

constexpr std::int64_t kBeyondLargest = 4933;
constexpr std::int64_t kBelowSmallest = -4952;

long double ExactPowerPath(std::string_view digits, std::int64_t scale) {
  std::uint64_t integer = 0;
  for (const char d : digits) integer = integer * 10 + (d - '0');
  long double value = static_cast<long double>(integer);
  x87::Pin(value);
  if (scale >= 0) return value * kPowersOfTen[scale];
  return value / kPowersOfTen[-scale];
}

long double Overflow() {
  long double huge = LDBL_MAX;
  x87::Pin(huge);
  huge *= 2;
  x87::Pin(huge);
  return huge;
}

long double GeneralPath(std::string_view digits, std::int64_t scale) {
  const std::int64_t leading_exponent =
      scale + static_cast<std::int64_t>(digits.size()) - 1;
  if (leading_exponent > kBeyondLargest) return Overflow();
  if (leading_exponent < kBelowSmallest) return 0.0L;
  std::array<char, 272> text{};
  std::size_t size = digits.copy(text.data(), 255);
  text[size++] = 'e';
  std::to_chars(text.data() + size, text.data() + text.size() - 1, scale);
  long double value = std::strtold(text.data(), nullptr);
  x87::Pin(value);
  return std::isinf(value) ? Overflow() : value;
}

}  // namespace

Flagged<ExtendedBits> DecimalToExtended(const DecimalNumber& number) {
  x87::ClearFlags();
  long double value = 0.0L;
  if (number.digits.empty()) {
    value = 0.0L;
  } else if (number.digits.size() <= 19 && number.scale >= -kMaxExactPower &&
             number.scale <= kMaxExactPower) {
    value = ExactPowerPath(number.digits, number.scale);
  } else {
    value = GeneralPath(number.digits, number.scale);
  }
  x87::Pin(value);
  return {x87::ToBits({value}), x87::RaisedFlags()};
}

}  // namespace shisoku
