// The short decimal route's result in two 64-bit words, which come back in
// registers where the 24-byte Flagged<ExtendedBits> goes through memory and
// costs the function a frame: the significand in one, the biased exponent
// in bits 0..15 of the other and the flags from bit 16 up.
#pragma once

#include <cstdint>

#include "console/number_formats/extended_bits.hpp"
#include "console/working_precision/float_flags.hpp"

namespace shisoku::decimal_route {

struct PackedExtended {
  std::uint64_t significand;
  std::uint64_t exponent_and_flags;
};

// A positive value: `biased` is its exponent field.
constexpr PackedExtended Packed(std::uint64_t significand, std::int64_t biased,
                                FloatFlags flags) {
  return {significand, static_cast<std::uint64_t>(biased) |
                           static_cast<std::uint64_t>(flags) << 16};
}

constexpr Flagged<ExtendedBits> Unpacked(const PackedExtended& packed) {
  return {{static_cast<std::uint16_t>(packed.exponent_and_flags),
           packed.significand},
          static_cast<FloatFlags>(packed.exponent_and_flags >> 16)};
}

}  // namespace shisoku::decimal_route
