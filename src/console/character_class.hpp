// The two classes of byte a read cares about. No byte from 0x80 up is
// either: full-width digits and the ideographic space are ordinary bytes.
#pragma once

#include <cstdint>

namespace shisoku {

// Tab, line feed, vertical tab, form feed, carriage return and space: one
// bit each in a mask indexed by the byte.
constexpr bool IsWhiteSpace(int c) {
  constexpr std::uint64_t kMask = std::uint64_t{1} << ' ' | 0x3E00;  // 9..13
  return static_cast<unsigned>(c) <= ' ' && ((kMask >> c) & 1) != 0;
}

constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

static_assert(IsWhiteSpace('\t') && IsWhiteSpace('\r') && IsWhiteSpace(' ') &&
              !IsWhiteSpace('\b') && !IsWhiteSpace(0x0E) && !IsWhiteSpace(0) &&
              !IsWhiteSpace(-1) && !IsWhiteSpace(0xA0));

}  // namespace shisoku
