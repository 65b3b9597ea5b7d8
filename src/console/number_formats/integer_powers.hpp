// Powers of ten and of five as 64-bit integers, for the exact decimal
// arithmetic of the conversion and of the rendering.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace shisoku {

// base^0 .. base^(count - 1); each must fit in 64 bits.
template <std::uint64_t base, std::size_t count>
constexpr std::array<std::uint64_t, count> IntegerPowers() {
  std::array<std::uint64_t, count> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= base;
  }
  return powers;
}

// 10^0 .. 10^19, the powers of ten below 2^64.
inline constexpr auto kTenPowers = IntegerPowers<10, 20>();

// 5^0 .. 5^27, the powers of five below 2^63.
inline constexpr auto kFivePowers = IntegerPowers<5, 28>();

}  // namespace shisoku
