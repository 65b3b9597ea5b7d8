// The golden copy of every text, from tests/data/catalogue.tsv: its bytes
// are written out in hexadecimal there, independently of the escapes in
// the catalogue source. CMake turns the rows into golden_catalogue.inc.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "dialogue/catalogue.hpp"

namespace shisoku::test {

struct GoldenEntry {
  MessageId id;
  std::string_view name;
  WriteMode mode;
  std::string_view hex;
};

inline constexpr GoldenEntry kGolden[] = {
#include "golden_catalogue.inc"
};

inline std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::string_view rest = hex; !rest.empty();) {
    bytes.push_back(static_cast<char>(
        std::stoi(std::string(rest.substr(0, 2)), nullptr, 16)));
    rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
  }
  return bytes;
}

}  // namespace shisoku::test
