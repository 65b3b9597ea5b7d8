// The two classes of byte a read cares about. No byte from 0x80 up is
// either: full-width digits and the ideographic space are ordinary bytes.
#pragma once

namespace shisoku {

// Tab, line feed, vertical tab, form feed, carriage return and space.
constexpr bool IsWhiteSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace shisoku
