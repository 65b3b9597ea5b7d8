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

// Why texts cannot be laid out: the first obstacle met.
enum class LayoutFault {
  None,
  TooManyTexts,          // a run holds more texts than TextBounds can mark
  PastTheBytes,          // a piece and a long move past TextLayout::bytes
  PastTheRoom,           // a commit and a long move past the sink's room
  NotThreePlaceholders,  // a result format without exactly three
};

struct LayoutAttempt {
  TextLayout layout;
  LayoutFault fault = LayoutFault::None;
};

// Lays out each entry of `texts` alone, the runs of `runs` and the result
// formats. Every commit must fit in `room` bytes with a long move to spare:
// a run, and a result line with its numbers followed by the answer run.
// Past the first fault the layout is incomplete; LayOutTexts refuses it.
constexpr LayoutAttempt TryLayOutTexts(const Catalogue& texts,
                                       const RunEntries& runs,
                                       std::size_t room) {
  LayoutAttempt attempt;
  TextLayout& layout = attempt.layout;
  auto fail = [&attempt](LayoutFault fault) {
    if (attempt.fault == LayoutFault::None) attempt.fault = fault;
  };
  std::size_t size = 0;
  auto put = [&](std::string_view s) {
    for (const char c : s) {
      if (size < layout.bytes.size()) layout.bytes[size] = c;
      ++size;
    }
  };
  auto piece_from = [&](std::size_t begin) {
    if (begin + TextLayout::kLongMove > layout.bytes.size() ||
        size > layout.bytes.size()) {
      fail(LayoutFault::PastTheBytes);
    }
    if (size - begin + TextLayout::kLongMove > room) {
      fail(LayoutFault::PastTheRoom);
    }
    return Piece{static_cast<std::uint16_t>(begin),
                 static_cast<std::uint16_t>(size - begin)};
  };
  auto run = [&](std::span<const MessageId> ids) {
    LaidOutRun r;
    const std::size_t begin = size;
    std::array<std::size_t, r.texts.from_end.size()> starts{};
    if (ids.size() > starts.size()) {
      fail(LayoutFault::TooManyTexts);
      return r;
    }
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
      fail(LayoutFault::NotThreePlaceholders);
      continue;
    }
    std::array<Piece, 4>& pieces = layout.results[op - 1];
    std::size_t commit = kResultNumbersSize + layout.answer.bytes.size;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const std::size_t begin = size;
      put(cut[p]);
      pieces[p] = piece_from(begin);
      commit += pieces[p].size;
    }
    if (commit + TextLayout::kLongMove > room) fail(LayoutFault::PastTheRoom);
  }
  return attempt;
}

// kTexts laid out for the runs of kRuns, every commit within kRoom bytes;
// texts that do not fit do not compile, and the message says why.
template <const Catalogue& kTexts, const RunEntries& kRuns, std::size_t kRoom>
constexpr TextLayout LayOutTexts() {
  constexpr LayoutAttempt kAttempt = TryLayOutTexts(kTexts, kRuns, kRoom);
  static_assert(kAttempt.fault != LayoutFault::TooManyTexts,
                "a run holds more texts than TextBounds::from_end can mark "
                "where they begin");
  static_assert(kAttempt.fault != LayoutFault::PastTheBytes,
                "the texts laid out, with a long move readable past the start "
                "of the last piece, are more than TextLayout::bytes holds");
  static_assert(kAttempt.fault != LayoutFault::PastTheRoom,
                "a commit (a run, or a result line with three of the longest "
                "numbers and the answer run), with a long move to spare, is "
                "more than the sink's room");
  static_assert(kAttempt.fault != LayoutFault::NotThreePlaceholders,
                "a result format does not hold exactly three %.3f");
  return kAttempt.layout;
}

}  // namespace shisoku
