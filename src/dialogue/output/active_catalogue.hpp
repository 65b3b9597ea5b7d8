// The texts this program writes.
#pragma once

#include <array>
#include <cstddef>

#include "dialogue/output/catalogue.hpp"
#include "dialogue/output/operation.hpp"
#include "dialogue/output/output_sink.hpp"
#include "dialogue/output/result_line.hpp"

namespace shisoku {

struct ActiveTexts {
  Catalogue messages;
  std::array<ResultPieces, 4> results;  // by menu number less one
};

// `texts` with each result format cut at its placeholders; `cut` false
// when one does not hold exactly three, or a text does not fit the sink's
// room.
struct CutTexts {
  ActiveTexts texts;
  bool cut = true;
};

constexpr CutTexts CutActiveTexts(const Catalogue& texts) {
  CutTexts cut{{texts, {}}};
  for (const Message& m : texts) {
    if (m.text.size() + 1 > kWriteRoom) cut.cut = false;
  }
  for (int op = 1; op <= 4; ++op) {
    const MessageId id = TextsOf(static_cast<Operation>(op)).result_format;
    ResultPieces& pieces = cut.texts.results[op - 1];
    if (!CutResultFormat(texts[static_cast<std::size_t>(id)].text, pieces)) {
      cut.cut = false;
    }
    std::size_t line = kResultNumbersSize;
    for (const auto piece : pieces) line += piece.size();
    if (line > kWriteRoom) cut.cut = false;
  }
  return cut;
}

// The texts this program writes: kCatalogue in shisoku, its UTF-8 form in
// shisoku-utf8. Each program links exactly one of
// dialogue/active_catalogue_*.cpp.
extern const ActiveTexts kActiveTexts;

}  // namespace shisoku
