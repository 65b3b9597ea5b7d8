// Standard input of the in-memory host for the tests of the reads, and
// what is left of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/input_stream.hpp"
#include "support/memory_host.hpp"

namespace shisoku::test {

// Standard input holds `bytes`; each read of the host returns at most
// `read_limit` of them.
inline void Feed(std::string_view bytes,
                 std::size_t read_limit = static_cast<std::size_t>(-1)) {
  Host() = HostRecord{};
  Host().input = std::string(bytes);
  Host().options.read_limit = read_limit;
}

// The next byte of the stream, or -1 at its end: what a read would see.
inline int TakeByte(InputStream& input) {
  const char* p = input.Position();
  if (p == input.DataEnd() && !input.Refill(p)) return -1;
  input.SetPosition(p + 1);
  return static_cast<unsigned char>(*p);
}

// Everything a later read would see.
inline std::string Rest(InputStream& input) {
  std::string rest;
  for (int c = TakeByte(input); c != -1; c = TakeByte(input)) {
    rest.push_back(static_cast<char>(c));
  }
  return rest;
}

}  // namespace shisoku::test
