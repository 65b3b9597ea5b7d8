// The integer that up to 19 ASCII decimal digits spell, eight digits per
// step: DigitsValue("0042") == 42, DigitsValue("") == 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace shisoku {

// Eight digits at once. The bytes are assembled in text order, first digit
// lowest, whatever the host's byte order; then neighbouring lanes merge:
// digit pairs (d0 x 10 + d1) in 16-bit lanes, quadruples in 32-bit lanes,
// and the two halves.
constexpr std::uint64_t EightDigitsValue(std::string_view eight) {
  std::uint64_t lanes = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    lanes |= std::uint64_t{static_cast<unsigned char>(eight[i])} << (8 * i);
  }
  lanes -= 0x3030303030303030u;  // '0' from every byte
  const std::uint64_t pairs =
      (lanes & 0x00FF00FF00FF00FFu) * 10 + ((lanes >> 8) & 0x00FF00FF00FF00FFu);
  const std::uint64_t quads = (pairs & 0x0000FFFF0000FFFFu) * 100 +
                              ((pairs >> 16) & 0x0000FFFF0000FFFFu);
  return (quads & 0xFFFFFFFFu) * 10000 + (quads >> 32);
}

constexpr std::uint64_t DigitsValue(std::string_view digits) {
  std::uint64_t value = 0;
  for (; digits.size() >= 8; digits.remove_prefix(8)) {
    value = value * 100000000 + EightDigitsValue(digits);
  }
  for (const char d : digits) {
    value = value * 10 + static_cast<unsigned char>(d - '0');
  }
  return value;
}

static_assert(EightDigitsValue("12345678") == 12345678);
static_assert(DigitsValue("9999999999999999999") == 9999999999999999999u);
static_assert(DigitsValue("0000000000000000001") == 1);

}  // namespace shisoku
