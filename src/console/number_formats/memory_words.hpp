// Eight bytes of memory as one 64-bit word, the first byte lowest, on every
// host: the digit stores of the rendering work on words in this order, so
// a big-endian processor swaps the bytes on the way out.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace shisoku {

// Written as swaps of ever larger halves, which compilers turn into one
// byte-swap instruction (and two of them into none).
constexpr std::uint64_t ReverseBytes(std::uint64_t word) {
  word =
      (word & 0x00FF'00FF'00FF'00FF) << 8 | (word >> 8 & 0x00FF'00FF'00FF'00FF);
  word = (word & 0x0000'FFFF'0000'FFFF) << 16 |
         (word >> 16 & 0x0000'FFFF'0000'FFFF);
  return word << 32 | word >> 32;
}

inline void StoreWord(char* bytes, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    word = ReverseBytes(word);
  }
  std::memcpy(bytes, &word, 8);
}

static_assert(ReverseBytes(0x0102030405060708) == 0x0807060504030201);

}  // namespace shisoku
