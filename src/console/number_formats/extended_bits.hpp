// The fields of a double-extended value, independent of how a host stores
// it: a sign, a 15-bit biased exponent and a 64-bit significand whose
// leading bit is explicit.
#pragma once

#include <cstdint>

#include "console/number_formats/double_bits.hpp"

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

inline constexpr int kExtendedSignificandBits = 64;
inline constexpr int kExtendedBias = 16383;
inline constexpr std::uint16_t kExtendedMaxBiased = 0x7FFF;
inline constexpr std::uint16_t kExtendedSign = 0x8000;
// The significand's explicit leading bit.
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1}
                                             << (kExtendedSignificandBits - 1);

// The exponent of the least normal value, 2^-16382, whose exponent field
// is 1; a subnormal has field 0 and weighs as field 1.
inline constexpr int kExtendedMinExponent = 1 - kExtendedBias;
// The unit of the last significand bit of a subnormal: 2^-16382 x 2^-63.
inline constexpr int kExtendedSubnormalUnit =
    kExtendedMinExponent - (kExtendedSignificandBits - 1);

// The bits of an extended significand below a double's, which narrowing
// rounds off: 11, and the mask and the half of them.
inline constexpr int kBitsBelowDouble =
    kExtendedSignificandBits - kDoubleSignificandBits;
inline constexpr std::uint64_t kBelowDouble =
    (std::uint64_t{1} << kBitsBelowDouble) - 1;
inline constexpr std::uint64_t kHalfBelowDouble = std::uint64_t{1}
                                                  << (kBitsBelowDouble - 1);

static_assert(kExtendedSubnormalUnit == -16445 && kBitsBelowDouble == 11 &&
              kBelowDouble == 0x7FF && kHalfBelowDouble == 0x400);

}  // namespace shisoku
