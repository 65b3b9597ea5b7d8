// Renders a double with three decimals for the result line.
//
// The rule is not that of printf("%.3f"): the exact binary value is rounded
// to a multiple of 10^-3, or of 10^(E-14) when the leading digit has decimal
// exponent E >= 12 (never more than 15 significant digits), with halfway
// cases rounded away from zero; digit positions below that unit are written
// as zeros, there is no exponent notation, and -0.000 never appears.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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

// The same text, written to `out`, which has room for kMaxRenderedNumber
// bytes; returns its length.
std::size_t RenderNumberInto(double value, char* out);

}  // namespace shisoku
