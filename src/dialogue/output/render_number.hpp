// Renders a double with three decimals for the result line.
//
// The rule is not that of printf("%.3f"): the exact binary value is rounded
// to a multiple of 10^-3, or of 10^(E-14) when the leading digit has decimal
// exponent E >= 12 (never more than 15 significant digits), with halfway
// cases rounded away from zero; digit positions below that unit are written
// as zeros, there is no exponent notation, and -0.000 never appears.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/number_formats/double_bits.hpp"
#include "console/number_formats/memory_words.hpp"

namespace shisoku {

// Longest rendering: a minus sign, the 309 integer digits of the largest
// double, the point and three decimals.
inline constexpr std::size_t kMaxRenderedNumber = 314;

struct RenderedNumber {
  std::array<char, kMaxRenderedNumber> bytes;
  std::size_t size = 0;

  std::string_view view() const { return {bytes.data(), size}; }
};

// `value` must be finite.
RenderedNumber RenderNumber(double value);

namespace render_detail {

// From this magnitude on the thousandths reach 10^15, so the rendering
// keeps 15 significant digits instead.
inline constexpr std::uint64_t kFifteenDigitsFrom =
    std::bit_cast<std::uint64_t>(1e12 - 0x1p-11);

// Magnitudes from kFifteenDigitsFrom up.
std::size_t RenderWideNumberInto(double value, char* out);

// For n < 10^8, the decimal digits of n / kSplit and of n % kSplit, both
// below 10^4, four of each, as values 0..9, one in each byte: the most
// significant in the highest byte, so that ReverseBytes puts them in
// reading order for StoreWord.
// n / kSplit is n x ceil(2^40 / kSplit) / 2^40: the multiplier's excess
// times n stays below 2^40, and the product below 2^64. Then each step
// splits every lane into quotient and remainder in one multiplication
// (10486 / 2^20 and 103 / 2^10 divide exactly by 100 and by 10 over the
// lanes' ranges) and moves the quotient up into a lane of its own with one
// more: x + q x (2^k - d).
template <std::uint32_t kSplit>
constexpr std::uint64_t DigitLanes(std::uint64_t n) {
  constexpr std::uint64_t kReciprocal =
      ((std::uint64_t{1} << 40) - 1) / kSplit + 1;
  static_assert((kReciprocal * kSplit - (std::uint64_t{1} << 40)) *
                    100'000'000 <
                std::uint64_t{1} << 40);
  const std::uint64_t quotient = n * kReciprocal >> 40;
  const std::uint64_t fours =
      n + quotient * ((std::uint64_t{1} << 32) - kSplit);
  const std::uint64_t hundreds = ((fours * 10486) >> 20) & 0x7F'0000'007F;
  const std::uint64_t pairs = fours + hundreds * ((1 << 16) - 100);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F'000F'000F'000F;
  return pairs + tens * ((1 << 8) - 10);
}

// Added to digit lanes, these make them text: '0' in every byte; and the
// same around a point, for the four integer digits, zero lane and three
// decimals of DigitLanes<1000> of n < 10^7.
inline constexpr std::uint64_t kDigitsToText = 0x3030'3030'3030'3030;
inline constexpr std::uint64_t kPointDigitsToText = 0x3030'3030'2E30'3030;

}  // namespace render_detail

// The same text, written to `out`, which has room for kMaxRenderedNumber
// bytes; returns its length. Bytes past that length, within the room, may
// be overwritten. Inline, so that the result line renders its three
// numbers without a call each.
//
// Below 10^12 - 2^-11 the value rounds to a whole number T < 10^15 of
// thousandths. T's last seven digits make one word: four integer digits,
// a zero lane for the point and the three decimals; below 10^7, the common
// case, that is all. Above, a second word holds the eight integer digits
// before them. The first word is shifted past its leading zeros (the units
// digit always stays) and every word is stored whole.
inline std::size_t RenderNumberInto(double value, char* out) {
  using render_detail::DigitLanes;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t doubled_magnitude = bits << 1;  // the sign bit dropped
  if (doubled_magnitude >= render_detail::kFifteenDigitsFrom << 1)
      [[unlikely]] {
    return render_detail::RenderWideNumberInto(value, out);
  }
  // significand x 1000 / 2^shift rounded half up is the shift by one less,
  // plus one, halved. Below 2^40 the shift is at least 13 and the product
  // below 2^63. From a shift of 64 on the value is below 2^53 / 2^64, less
  // than half a thousandth, which a shift by 63 gives too; so it does for
  // subnormals, whose wrong leading bit then does no harm.
  const std::uint64_t significand = DoubleSignificand(bits);
  const int shift_less_one = std::min(
      kDoubleUnitBias - 1 - static_cast<int>(DoubleExponent(bits)), 63);
  const std::uint64_t thousandths =
      ((significand * 1000 >> shift_less_one) + 1) >> 1;

  // -thousandths has its top bit set unless it is zero: no branch.
  const auto minus = static_cast<std::size_t>((bits & (0 - thousandths)) >> 63);
  out[0] = '-';
  char* const at = out + minus;
  constexpr std::uint64_t kTenToSeven = 10'000'000;
  if (thousandths < kTenToSeven) [[likely]] {
    const std::uint64_t lanes = DigitLanes<1000>(thousandths);
    // The units digit's lane marked so that it counts as nonzero.
    const auto zeros = static_cast<unsigned>(
                           std::countl_zero(lanes | std::uint64_t{1} << 32)) /
                       8;
    StoreWord(at, ReverseBytes((lanes + render_detail::kPointDigitsToText)
                               << 8 * zeros));
    return minus + 8 - zeros;
  }
  const std::uint64_t high = thousandths / kTenToSeven;
  const std::uint64_t high_lanes = DigitLanes<10000>(high);
  const std::uint64_t low_lanes =
      DigitLanes<1000>(thousandths - high * kTenToSeven);
  // high is at least 1: no mark needed.
  const auto zeros = static_cast<unsigned>(std::countl_zero(high_lanes)) / 8;
  StoreWord(at, ReverseBytes((high_lanes + render_detail::kDigitsToText)
                             << 8 * zeros));
  StoreWord(at + 8 - zeros,
            ReverseBytes(low_lanes + render_detail::kPointDigitsToText));
  return minus + 16 - zeros;
}

}  // namespace shisoku
