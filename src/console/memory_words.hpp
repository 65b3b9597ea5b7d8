// Eight bytes of memory as one 64-bit word, the first byte lowest, on every
// host: the digit scans and the digit stores work on words in this order,
// so a big-endian processor swaps the bytes on the way in and out.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace shisoku {

constexpr std::uint64_t ReverseBytes(std::uint64_t word) {
  std::uint64_t reversed = 0;
  for (int i = 0; i < 8; ++i) {
    reversed = reversed << 8 | (word & 0xFF);
    word >>= 8;
  }
  return reversed;
}

inline std::uint64_t LoadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big) {
    word = ReverseBytes(word);
  }
  return word;
}

inline void StoreWord(char* bytes, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    word = ReverseBytes(word);
  }
  std::memcpy(bytes, &word, 8);
}

static_assert(ReverseBytes(0x0102030405060708) == 0x0807060504030201);

}  // namespace shisoku
