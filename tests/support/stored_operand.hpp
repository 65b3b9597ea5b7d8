// The double a read stores for a decimal number, both roundings done and no
// fault check: a value too large for a double comes out infinite here
// instead of ending the process, so comparisons can go on past it.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/working_precision/working_precision.hpp"
#include "support/digits_to_extended.hpp"

namespace shisoku::test {

// The value digits x 10^scale, negated when `negative`.
inline double StoredOperand(std::string_view digits, std::int64_t scale,
                            bool negative) {
  working::Extended value =
      working::FromBits(DigitsToExtended(digits, scale).value);
  if (negative) value = working::Negate(value);
  return working::Narrow(value).value;
}

}  // namespace shisoku::test
