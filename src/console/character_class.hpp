// The two classes of byte a read cares about. No byte from 0x80 up is
// either: full-width digits and the ideographic space are ordinary bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace shisoku {

// Tab, line feed, vertical tab, form feed, carriage return and space: one
// bit each in a mask indexed by the byte.
constexpr bool IsWhiteSpace(int c) {
  constexpr std::uint64_t kMask = std::uint64_t{1} << ' ' | 0x3E00;  // 9..13
  return static_cast<unsigned>(c) <= ' ' && ((kMask >> c) & 1) != 0;
}

constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The same for a byte in place, and more, from a table: one bit per class,
// one load and test per byte.
namespace byte_class {
inline constexpr std::uint8_t kWhiteSpace = 1, kDigit = 2;
// White space that the input stream passes on as it is: all but the
// carriage return, which it drops.
inline constexpr std::uint8_t kPlainWhiteSpace = 4;
inline constexpr auto kTable = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
        (IsWhiteSpace(c) ? kWhiteSpace : 0) | (IsDigit(c) ? kDigit : 0) |
        (IsWhiteSpace(c) && c != '\r' ? kPlainWhiteSpace : 0));
  }
  return table;
}();
}  // namespace byte_class

constexpr std::uint8_t ClassesOf(unsigned char c) {
  return byte_class::kTable[c];
}

static_assert(IsWhiteSpace('\t') && IsWhiteSpace('\r') && IsWhiteSpace(' ') &&
              !IsWhiteSpace('\b') && !IsWhiteSpace(0x0E) && !IsWhiteSpace(0) &&
              !IsWhiteSpace(-1) && !IsWhiteSpace(0xA0));

static_assert(ClassesOf(' ') ==
                  (byte_class::kWhiteSpace | byte_class::kPlainWhiteSpace) &&
              ClassesOf('\r') == byte_class::kWhiteSpace &&
              ClassesOf('7') == byte_class::kDigit && ClassesOf(0) == 0 &&
              ClassesOf(0x1A) == 0 && ClassesOf(0xA0) == 0 &&
              ClassesOf(0xB9) == 0);

}  // namespace shisoku
