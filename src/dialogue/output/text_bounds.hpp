// Where the texts of one commit begin, as the layout records them and the
// sink reads them.
#pragma once

#include <array>
#include <cstdint>

namespace shisoku {

// Text i begins at the commit's end less from_end[i]. Whatever lies before
// the first of them is one more text.
struct TextBounds {
  std::array<std::uint16_t, 8> from_end{};
  std::uint8_t count = 0;
};

}  // namespace shisoku
