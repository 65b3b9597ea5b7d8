// The layout of a catalogue's texts for the dialogue, computed while
// compiling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dialogue/output/catalogue.hpp"
#include "dialogue/output/operation.hpp"
#include "dialogue/output/result_line.hpp"
#include "dialogue/output/text_layout.hpp"

namespace shisoku {

namespace layout_detail {

// Not constexpr, and never defined: texts that reach it do not compile.
void TextsDoNotFit();

}  // namespace layout_detail

// Lays out each entry of `texts` alone, the runs of `runs` and the result
// formats. Every commit must fit in kRoom bytes with a long move to spare:
// a run, and a result line with its numbers followed by the answer run.
template <std::size_t kRoom>
constexpr TextLayout LayOutTexts(const Catalogue& texts, const RunTexts& runs) {
  TextLayout layout;
  std::size_t size = 0;
  auto put = [&](std::string_view s) {
    for (const char c : s) layout.bytes[size++] = c;
  };
  auto piece_from = [&](std::size_t begin) {
    if (begin + TextLayout::kLongMove > layout.bytes.size() ||
        size - begin + TextLayout::kLongMove > kRoom) {
      layout_detail::TextsDoNotFit();
    }
    return Piece{static_cast<std::uint16_t>(begin),
                 static_cast<std::uint16_t>(size - begin)};
  };
  auto run = [&](std::span<const MessageId> ids) {
    TextRun r;
    const std::size_t begin = size;
    std::array<std::size_t, r.texts.from_end.size()> starts{};
    if (ids.size() > starts.size()) layout_detail::TextsDoNotFit();
    for (const MessageId id : ids) {
      starts[r.texts.count++] = size;
      const Message& m = texts[static_cast<std::size_t>(id)];
      put(m.text);
      if (m.mode == WriteMode::Line) put("\n");
    }
    for (std::size_t i = 0; i < r.texts.count; ++i) {
      r.texts.from_end[i] = static_cast<std::uint16_t>(size - starts[i]);
    }
    r.bytes = piece_from(begin);
    return r;
  };

  for (std::size_t i = 0; i < kMessageCount; ++i) {
    const auto id = static_cast<MessageId>(i);
    layout.messages[i] = run({&id, 1});
  }
  layout.menu = run(runs.menu);
  for (std::size_t i = 0; i < runs.operands.size(); ++i) {
    layout.operands[i] = run(runs.operands[i]);
  }
  layout.rejected = run(runs.rejected);
  layout.answer = run(runs.answer);
  for (int op = 1; op <= 4; ++op) {
    const MessageId id = TextsOf(static_cast<Operation>(op)).result_format;
    std::array<std::string_view, 4> cut;
    if (!CutResultFormat(texts[static_cast<std::size_t>(id)].text, cut)) {
      layout_detail::TextsDoNotFit();
    }
    std::array<Piece, 4>& pieces = layout.results[op - 1];
    std::size_t commit = kResultNumbersSize + layout.answer.bytes.size;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const std::size_t begin = size;
      put(cut[p]);
      pieces[p] = piece_from(begin);
      commit += pieces[p].size;
    }
    if (commit + TextLayout::kLongMove > kRoom) layout_detail::TextsDoNotFit();
  }
  return layout;
}

}  // namespace shisoku
