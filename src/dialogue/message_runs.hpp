// The runs of texts the dialogue writes between two reads, laid out whole
// while compiling.
//
// Between one read and the next the dialogue always writes the same texts
// in the same order, so held output can take each run in one copy. The
// sequences below are the dialogue's own order; written one message at a
// time they give the same bytes, which is what a character device gets
// (there each text is its own write).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "dialogue/catalogue.hpp"
#include "dialogue/operation.hpp"

namespace shisoku {

// From the start of a cycle to the menu read.
inline constexpr std::array kMenuRun = {
    MessageId::BlankLine,    MessageId::MenuAdd,    MessageId::MenuSubtract,
    MessageId::MenuMultiply, MessageId::MenuDivide, MessageId::ChoicePrompt};

// After a choice of an operation, up to the read of X; one per operation.
inline constexpr std::array<std::array<MessageId, 5>, 4> kOperandsRuns = {{
    {MessageId::BlankLine, MessageId::AnnounceAdd, MessageId::BlankLine,
     MessageId::OperandsRequest, MessageId::XPrompt},
    {MessageId::BlankLine, MessageId::AnnounceSubtract, MessageId::BlankLine,
     MessageId::OperandsRequest, MessageId::XPrompt},
    {MessageId::BlankLine, MessageId::AnnounceMultiply, MessageId::BlankLine,
     MessageId::OperandsRequest, MessageId::XPrompt},
    {MessageId::BlankLine, MessageId::AnnounceDivide, MessageId::BlankLine,
     MessageId::OperandsRequest, MessageId::XPrompt},
}};

// After a rejected choice, up to the continue read.
inline constexpr std::array kRejectedRun = {
    MessageId::BlankLine,  MessageId::ChoiceRejected, MessageId::BlankLine,
    MessageId::BlankLine,  MessageId::BlankLine,      MessageId::ContinueOption,
    MessageId::QuitOption, MessageId::AnswerPrompt};

// After the result line, up to the continue read.
inline constexpr std::array kAnswerRun = {
    MessageId::BlankLine, MessageId::ContinueOption, MessageId::QuitOption,
    MessageId::AnswerPrompt};

// Every piece below may be read kRunPadding bytes from its start, so that a
// short one is copied in one fixed-size move.
inline constexpr std::size_t kRunPadding = 128;
// The result pieces before a number are at most this long (one 16-byte
// move), the last one at most kRunPadding (ResultPiecesFit).
inline constexpr std::size_t kShortPiece = 16;

// What goes out from the read of Y to the continue read, around the three
// rendered numbers: the blank line and the format up to X; the format
// between X and Y; between Y and Z; and the rest of the format followed by
// kAnswerRun.
struct ResultPieces {
  std::string_view before_x;
  std::string_view before_y;
  std::string_view before_z;
  std::string_view after_z;
};

struct MessageRuns {
  std::string_view menu;
  std::array<std::string_view, 4> operands;  // by menu number less one
  std::string_view rejected;
  std::array<ResultPieces, 4> result;  // by menu number less one
};

constexpr bool ResultPiecesFit(const MessageRuns& runs) {
  for (const ResultPieces& r : runs.result) {
    if (r.before_x.size() > kShortPiece || r.before_y.size() > kShortPiece ||
        r.before_z.size() > kShortPiece || r.after_z.size() > kRunPadding) {
      return false;
    }
  }
  return true;
}

namespace runs_detail {

// Lays the runs out into `out` (a counter or a writer) in a fixed order;
// each piece lies between out.Begin() and out.End().

template <typename Out>
constexpr void LayOut(const Catalogue& texts, Out& out) {
  auto put = [&](MessageId id) {
    const Message& m = texts[static_cast<std::size_t>(id)];
    out.Put(m.text);
    if (m.mode == WriteMode::Line) out.Put("\n");
  };
  auto run = [&](std::span<const MessageId> ids) {
    out.Begin();
    for (const MessageId id : ids) put(id);
    out.End();
  };
  run(kMenuRun);
  for (const auto& ids : kOperandsRuns) run(ids);
  run(kRejectedRun);
  for (const OperationTexts& op : kOperationTexts) {
    std::string_view format =
        texts[static_cast<std::size_t>(op.result_format)].text;
    for (int piece = 0; piece < 3; ++piece) {
      const std::size_t at = FindPlaceholder(format);
      out.Begin();
      if (piece == 0) put(MessageId::BlankLine);
      out.Put(format.substr(0, at));
      out.End();
      format.remove_prefix(at + kPlaceholder.size());
    }
    out.Begin();
    out.Put(format);
    for (const MessageId id : kAnswerRun) put(id);
    out.End();
  }
}

// The number of pieces LayOut makes: the menu run, one operands run per
// operation, the rejected run, and four result pieces per operation.
inline constexpr std::size_t kPieceCount =
    1 + kOperandsRuns.size() + 1 + 4 * kOperationTexts.size();

struct Counter {
  std::size_t size = 0;
  constexpr void Begin() {}
  constexpr void Put(std::string_view s) { size += s.size(); }
  constexpr void End() {}
};

template <std::size_t kBytes>
struct Writer {
  std::array<char, kBytes + kRunPadding> bytes{};
  std::array<std::size_t, kPieceCount> starts{};
  std::array<std::size_t, kPieceCount> sizes{};
  std::size_t size = 0;
  std::size_t piece = 0;
  constexpr void Begin() { starts[piece] = size; }
  constexpr void Put(std::string_view s) {
    for (const char c : s) bytes[size++] = c;
  }
  constexpr void End() {
    sizes[piece] = size - starts[piece];
    ++piece;
  }

  constexpr MessageRuns Views() const {
    std::size_t i = 0;
    auto next = [&] {
      const std::string_view v(bytes.data() + starts[i], sizes[i]);
      ++i;
      return v;
    };
    MessageRuns runs;
    runs.menu = next();
    for (auto& v : runs.operands) v = next();
    runs.rejected = next();
    for (ResultPieces& r : runs.result) {
      r.before_x = next();
      r.before_y = next();
      r.before_z = next();
      r.after_z = next();
    }
    return runs;
  }
};

template <const Catalogue& kTexts>
constexpr Counter Count() {
  Counter counter;
  LayOut(kTexts, counter);
  return counter;
}

}  // namespace runs_detail

// The runs of `kTexts`, laid out while compiling.
template <const Catalogue& kTexts>
constexpr auto MakeMessageRuns() {
  runs_detail::Writer<runs_detail::Count<kTexts>().size> writer;
  runs_detail::LayOut(kTexts, writer);
  return writer;
}

}  // namespace shisoku
