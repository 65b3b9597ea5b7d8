// The fields of a double-extended value, independent of how a host stores
// it: a sign, a 15-bit biased exponent and a 64-bit significand whose
// leading bit is explicit.
#pragma once

#include <cstdint>

namespace shisoku {

struct ExtendedBits {
  // Sign in bit 15, biased exponent (bias 16383) in bits 0..14. Exponent 0
  // holds zero and the subnormals, 0x7FFF infinity.
  std::uint16_t sign_exponent = 0;
  // Bit 63 is the integer bit: set for every normal value.
  std::uint64_t significand = 0;

  friend constexpr bool operator==(const ExtendedBits&,
                                   const ExtendedBits&) = default;
};

inline constexpr int kExtendedBias = 16383;
inline constexpr std::uint16_t kExtendedMaxBiased = 0x7FFF;
inline constexpr std::uint16_t kExtendedSign = 0x8000;
// The significand's explicit leading bit.
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

}  // namespace shisoku
