// The double a read stores for a decimal number, both roundings done and no
// fault check: a value too large for a double comes out infinite here
// instead of ending the process, so comparisons can go on past it.
#pragma once

#include "console/working_precision/decimal_to_extended.hpp"
#include "console/working_precision/working_precision.hpp"

namespace shisoku::test {

inline double StoredOperand(const DecimalNumber& number, bool negative) {
  working::Extended value = working::FromBits(DecimalToExtended(number).value);
  if (negative) value = working::Negate(value);
  return working::Narrow(value).value;
}

}  // namespace shisoku::test
