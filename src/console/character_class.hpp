// The two classes of byte a read cares about. No byte from 0x80 up is
// either: full-width digits and the ideographic space are ordinary bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/input_stream.hpp"

namespace shisoku {

// A digit's value, and above 9 for every byte that is no digit.
constexpr unsigned DigitValue(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'};
}

// The one digit test.
constexpr bool IsDigit(char c) { return DigitValue(c) <= 9; }

// One bit per class in a table indexed by the byte: one load and test.
namespace byte_class {
inline constexpr std::uint8_t kWhiteSpace = 1, kDigit = 2;
inline constexpr auto kTable = [] {
  std::array<std::uint8_t, 256> table{};
  // Tab, line feed, vertical tab, form feed and space. The carriage return
  // is white space too, but the input stream drops it before a read sees
  // it, and where it still stands (at the stream's DataEnd()) a read's
  // scan must stop.
  for (const char c : {'\t', '\n', '\v', '\f', ' '}) {
    table[static_cast<unsigned char>(c)] = kWhiteSpace;
  }
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    if (IsDigit(static_cast<char>(byte))) table[byte] = kDigit;
  }
  return table;
}();
}  // namespace byte_class

constexpr std::uint8_t ClassesOf(char c) {
  return byte_class::kTable[static_cast<unsigned char>(c)];
}

constexpr bool IsWhiteSpace(char c) {
  return (ClassesOf(c) & byte_class::kWhiteSpace) != 0;
}

// Every scan stops at the end of the buffered data.
static_assert(ClassesOf(InputStream::kSentinel) == 0 && ClassesOf('\r') == 0);

static_assert(IsWhiteSpace('\t') && IsWhiteSpace('\n') && IsWhiteSpace(' ') &&
              !IsWhiteSpace('\b') && !IsWhiteSpace(0x0E) &&
              !IsWhiteSpace('\x1A') && !IsWhiteSpace('\xA0') &&
              ClassesOf('7') == byte_class::kDigit && !IsDigit('/') &&
              !IsDigit(':') && !IsDigit('\xB9'));

}  // namespace shisoku
