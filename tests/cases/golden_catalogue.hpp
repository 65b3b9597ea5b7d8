// The golden copy of every text, from tests/data/catalogue.tsv: its bytes
// are written out in hexadecimal there, independently of the escapes in
// the catalogue source. CMake turns the rows into golden_catalogue.inc.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "dialogue/output/catalogue.hpp"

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

// The golden bytes of one text.
inline const std::string& GoldenText(MessageId id) {
  static const auto* const kTexts = [] {
    auto* texts = new std::array<std::string, std::size(kGolden)>;
    for (std::size_t i = 0; i < texts->size(); ++i) {
      (*texts)[i] = FromHex(kGolden[i].hex);
    }
    return texts;
  }();
  return kTexts->at(static_cast<std::size_t>(id));
}

// Its mode.
constexpr WriteMode GoldenMode(MessageId id) {
  return kGolden[static_cast<std::size_t>(id)].mode;
}

}  // namespace shisoku::test
