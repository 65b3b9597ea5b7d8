// Every text the dialogue writes, laid end to end while compiling.
//
// Between one read and the next the dialogue always writes the same texts
// in the same order, a run, so each run is laid out once, and written with
// one copy and one commit. Each run keeps where its texts begin, for a
// character device, which gets every text as its own write. The result
// formats are laid out cut at their placeholders (result_line.hpp). The
// layout is made by LayOutTexts (lay_out_texts.hpp); why there is one at
// all, and not each text appended on its own, is in doc/design.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "dialogue/output/catalogue.hpp"
#include "dialogue/output/text_bounds.hpp"

namespace shisoku {

// Bytes of TextLayout::bytes.
struct Piece {
  std::uint16_t begin = 0;
  std::uint16_t size = 0;
};

// A run as the layout holds it: its texts laid end to end, each entry's
// text followed by a line feed for a Line entry, and where each of them
// begins.
struct LaidOutRun {
  Piece bytes;
  TextBounds texts;
};

// The catalogue entries of each run: the texts written between two reads,
// for each place of the dialogue where it goes on to a read.
struct RunEntries {
  std::span<const MessageId> menu;
  std::array<std::span<const MessageId>, 4> operands;  // by menu number - 1
  std::span<const MessageId> rejected;
  std::span<const MessageId> answer;
};

struct TextLayout {
  // A piece of up to 16 bytes is copied in one 16-byte move, one of up to
  // 128 in one 128-byte move, which cost less than a call: so the layout
  // keeps kLongMove bytes readable from the start of every piece, and a
  // commit leaves as many of the sink's room writable past its end.
  static constexpr std::size_t kShortMove = 16;
  static constexpr std::size_t kLongMove = 128;

  std::array<char, 4096> bytes{};
  std::array<LaidOutRun, kMessageCount> messages;  // each entry alone
  // The runs of RunEntries.
  LaidOutRun menu;
  std::array<LaidOutRun, 4> operands;
  LaidOutRun rejected;
  LaidOutRun answer;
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

}  // namespace shisoku
