// DecimalToExtended of digits written out, handed over as the reader's scan
// hands them: the digits before and after the point, and all of them
// valued as one integer, which wraps beyond 19 of them.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/working_precision/decimal_to_extended.hpp"

namespace shisoku::test {

inline Flagged<ExtendedBits> DigitsToExtended(std::string_view integer,
                                              std::string_view fraction,
                                              std::int64_t scale) {
  std::uint64_t significand = 0;
  for (const std::string_view run : {integer, fraction}) {
    for (const char d : run) {
      significand = significand * 10 + static_cast<unsigned char>(d - '0');
    }
  }
  return DecimalToExtended(significand, integer, fraction, scale);
}

// The value digits x 10^scale.
inline Flagged<ExtendedBits> DigitsToExtended(std::string_view digits,
                                              std::int64_t scale) {
  return DigitsToExtended(digits, {}, scale);
}

}  // namespace shisoku::test
