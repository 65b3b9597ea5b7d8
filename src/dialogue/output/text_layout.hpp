// Every text the dialogue writes, laid out while compiling.
//
// Between one read and the next the dialogue always writes the same texts
// in the same order, so each such run of texts is laid out end to end once,
// and written with one copy. Each run keeps where its texts begin, for a
// character device, which gets every text as its own write. The result
// formats are laid out cut at their placeholders, for RenderResultLine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "dialogue/output/catalogue.hpp"
#include "dialogue/output/operation.hpp"
#include "dialogue/output/output_sink.hpp"
#include "dialogue/output/render_number.hpp"

namespace shisoku {

// The runs, in the dialogue's order.
// From the start of a cycle to the menu read.
inline constexpr std::array kMenuRun = {
    MessageId::BlankLine,    MessageId::MenuAdd,    MessageId::MenuSubtract,
    MessageId::MenuMultiply, MessageId::MenuDivide, MessageId::ChoicePrompt};

// After a choice of `operation`, up to the read of X.
constexpr std::array<MessageId, 5> OperandsRun(Operation operation) {
  return {MessageId::BlankLine, TextsOf(operation).announcement,
          MessageId::BlankLine, MessageId::OperandsRequest, MessageId::XPrompt};
}

// After a rejected choice, up to the continue read.
inline constexpr std::array kRejectedRun = {
    MessageId::BlankLine,  MessageId::ChoiceRejected, MessageId::BlankLine,
    MessageId::BlankLine,  MessageId::BlankLine,      MessageId::ContinueOption,
    MessageId::QuitOption, MessageId::AnswerPrompt};

// After the result line, up to the continue read.
inline constexpr std::array kAnswerRun = {
    MessageId::BlankLine, MessageId::ContinueOption, MessageId::QuitOption,
    MessageId::AnswerPrompt};

// Bytes of TextLayout::bytes.
struct Piece {
  std::uint16_t begin = 0;
  std::uint16_t size = 0;
};

// Texts laid end to end, each entry's text followed by a line feed for a
// Line entry, and where each of them begins.
struct TextRun {
  Piece bytes;
  TextBounds texts;
};

struct TextLayout {
  // A piece of up to 16 bytes is copied in one 16-byte move, one of up to
  // 128 in one 128-byte move, which cost less than a call: so the layout
  // keeps kLongMove bytes readable from the start of every piece, and a
  // commit leaves as many of the sink's room writable past its end.
  static constexpr std::size_t kShortMove = 16;
  static constexpr std::size_t kLongMove = 128;

  std::array<char, 4096> bytes{};
  std::array<TextRun, kMessageCount> messages;  // each entry alone
  TextRun menu;
  std::array<TextRun, 4> operands;  // by menu number less one
  TextRun rejected;
  TextRun answer;
  // Each result format cut at its placeholders: before X, before Y, before
  // Z and after Z; by menu number less one.
  std::array<std::array<Piece, 4>, 4> results;

  // Copies `piece` to `out`; returns its end.
  char* Copy(Piece piece, char* out) const {
    const char* const from = bytes.data() + piece.begin;
    if (piece.size <= kShortMove) [[likely]] {
      std::memcpy(out, from, kShortMove);
    } else if (piece.size <= kLongMove) {
      std::memcpy(out, from, kLongMove);
    } else {
      std::memcpy(out, from, piece.size);
    }
    return out + piece.size;
  }
};

namespace layout_detail {

// Not constexpr, and never defined: texts that reach it do not compile.
void TextsDoNotFit();

}  // namespace layout_detail

// Lays out `texts`. Every commit must fit the sink's room with a long move
// to spare: a run, and a result line with three of the longest renderings
// followed by the answer run.
constexpr TextLayout LayOutTexts(const Catalogue& texts) {
  TextLayout layout;
  std::size_t size = 0;
  auto put = [&](std::string_view s) {
    for (const char c : s) layout.bytes[size++] = c;
  };
  auto piece_from = [&](std::size_t begin) {
    if (begin + TextLayout::kLongMove > layout.bytes.size() ||
        size - begin + TextLayout::kLongMove > kWriteRoom) {
      layout_detail::TextsDoNotFit();
    }
    return Piece{static_cast<std::uint16_t>(begin),
                 static_cast<std::uint16_t>(size - begin)};
  };
  auto run = [&](std::span<const MessageId> ids) {
    TextRun r;
    const std::size_t begin = size;
    std::array<std::size_t, r.texts.from_end.size()> starts{};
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
  layout.menu = run(kMenuRun);
  for (int op = 1; op <= 4; ++op) {
    layout.operands[op - 1] = run(OperandsRun(static_cast<Operation>(op)));
  }
  layout.rejected = run(kRejectedRun);
  layout.answer = run(kAnswerRun);
  for (int op = 1; op <= 4; ++op) {
    const MessageId id = TextsOf(static_cast<Operation>(op)).result_format;
    std::string_view format = texts[static_cast<std::size_t>(id)].text;
    std::array<Piece, 4>& pieces = layout.results[op - 1];
    std::size_t commit = 3 * kMaxRenderedNumber + layout.answer.bytes.size;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      // Exactly three placeholders.
      const std::size_t at = FindPlaceholder(format);
      const bool last = p + 1 == pieces.size();
      if ((at == format.npos) != last) layout_detail::TextsDoNotFit();
      const std::size_t cut = last ? format.size() : at;
      const std::size_t begin = size;
      put(format.substr(0, cut));
      pieces[p] = piece_from(begin);
      commit += pieces[p].size;
      format.remove_prefix(last ? cut : cut + kPlaceholder.size());
    }
    if (commit + TextLayout::kLongMove > kWriteRoom) {
      layout_detail::TextsDoNotFit();
    }
  }
  return layout;
}

}  // namespace shisoku
