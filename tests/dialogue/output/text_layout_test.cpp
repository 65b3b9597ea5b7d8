#include "dialogue/output/text_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cases/golden_catalogue.hpp"
#include "dialogue/dialogue_runs.hpp"
#include "dialogue/output/active_catalogue.hpp"
#include "dialogue/output/catalogue_utf8.hpp"
#include "dialogue/output/lay_out_texts.hpp"
#include "dialogue/output/result_line.hpp"

namespace shisoku {
namespace {

std::string_view Bytes(const TextLayout& layout, Piece piece) {
  return {layout.bytes.data() + piece.begin, piece.size};
}

// The texts of `run`, as its bounds cut it.
std::vector<std::string> CutTexts(const TextLayout& layout,
                                  const LaidOutRun& run) {
  const std::string_view bytes = Bytes(layout, run.bytes);
  std::vector<std::string> texts;
  std::size_t at = bytes.size() - run.texts.from_end[0];
  EXPECT_EQ(at, 0u);  // nothing before the first text
  for (std::size_t i = 0; i < run.texts.count; ++i) {
    const std::size_t end = i + 1 < run.texts.count
                                ? bytes.size() - run.texts.from_end[i + 1]
                                : bytes.size();
    texts.emplace_back(bytes.substr(at, end - at));
    at = end;
  }
  return texts;
}

// What WriteMessage puts out in shisoku: the golden bytes, and a line feed
// after a Line text.
TEST(TextLayout, ActiveFormsAreTheGoldenTexts) {
  for (const test::GoldenEntry& golden : test::kGolden) {
    SCOPED_TRACE(golden.name);
    const std::string expected = test::FromHex(golden.hex) +
                                 (golden.mode == WriteMode::Line ? "\n" : "");
    const LaidOutRun& run =
        kActiveTexts.messages[static_cast<std::size_t>(golden.id)];
    EXPECT_EQ(CutTexts(kActiveTexts, run), std::vector{expected});
  }
}

// Every run is its entries' written forms, one text each, in the dialogue's
// order; every result format is its pieces around the placeholders; and
// every piece can be read a long move from its start.
template <const Catalogue& kTexts>
void ExpectLaidOut() {
  static constexpr TextLayout kLayout = LayOutDialogueTexts<kTexts>();
  auto form = [](MessageId id) {
    const Message& m = kTexts[static_cast<std::size_t>(id)];
    return std::string(m.text) + (m.mode == WriteMode::Line ? "\n" : "");
  };
  auto expect_run = [&](const LaidOutRun& run, std::span<const MessageId> ids) {
    std::vector<std::string> forms;
    for (const MessageId id : ids) forms.push_back(form(id));
    EXPECT_EQ(CutTexts(kLayout, run), forms);
    EXPECT_LE(run.bytes.begin + TextLayout::kLongMove, kLayout.bytes.size());
  };
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    SCOPED_TRACE(i);
    const auto id = static_cast<MessageId>(i);
    expect_run(kLayout.messages[i], {&id, 1});
  }
  expect_run(kLayout.menu, kMenuRun);
  expect_run(kLayout.rejected, kRejectedRun);
  expect_run(kLayout.answer, kAnswerRun);
  for (int op = 1; op <= 4; ++op) {
    SCOPED_TRACE(op);
    const auto operation = static_cast<Operation>(op);
    expect_run(kLayout.operands[op - 1], OperandsRun(operation));
    std::string joined;
    for (const Piece& piece : kLayout.results[op - 1]) {
      if (&piece != &kLayout.results[op - 1][0]) joined += kPlaceholder;
      joined += Bytes(kLayout, piece);
      EXPECT_LE(piece.begin + TextLayout::kLongMove, kLayout.bytes.size());
    }
    EXPECT_EQ(joined,
              kTexts[static_cast<std::size_t>(TextsOf(operation).result_format)]
                  .text);
  }
}

TEST(TextLayout, ShiftJisLayout) { ExpectLaidOut<kCatalogue>(); }

TEST(TextLayout, Utf8Layout) { ExpectLaidOut<kCatalogueUtf8>(); }

// The room the dialogue's commits need: the longest run or result line
// with its numbers and the answer run, and a long move past it.
std::size_t RoomNeeded(const TextLayout& layout) {
  std::size_t longest = 0;
  auto take = [&longest](std::size_t size) {
    longest = std::max(longest, size);
  };
  for (const LaidOutRun& run : layout.messages) take(run.bytes.size);
  for (const LaidOutRun& run : layout.operands) take(run.bytes.size);
  take(layout.menu.bytes.size);
  take(layout.rejected.bytes.size);
  for (const auto& pieces : layout.results) {
    std::size_t line = kResultNumbersSize + layout.answer.bytes.size;
    for (const Piece& piece : pieces) line += piece.size;
    take(line);
  }
  return longest + TextLayout::kLongMove;
}

// Texts that cannot be laid out are refused for their reason, which
// LayOutTexts turns into a static_assert's message.
TEST(TextLayout, TextsThatDoNotFitAreRefused) {
  static constexpr TextLayout kLayout = LayOutDialogueTexts<kCatalogue>();
  const std::size_t room = RoomNeeded(kLayout);
  const std::string long_text(4000, 'a');
  auto with = [](MessageId id, std::string_view text) {
    Catalogue texts = kCatalogue;
    texts[static_cast<std::size_t>(id)].text = text;
    return texts;
  };
  const std::array<MessageId, 9> nine_texts{};
  RunEntries nine_in_a_run = kDialogueRuns;
  nine_in_a_run.rejected = nine_texts;
  const struct {
    const char* name;
    Catalogue texts;
    RunEntries runs;
    std::size_t room;
    LayoutFault fault;
  } kCases[] = {
      {"the dialogue's own", kCatalogue, kDialogueRuns, kWriteRoom,
       LayoutFault::None},
      {"just the room needed", kCatalogue, kDialogueRuns, room,
       LayoutFault::None},
      {"a byte less", kCatalogue, kDialogueRuns, room - 1,
       LayoutFault::PastTheRoom},
      {"nine texts in a run", kCatalogue, nine_in_a_run, kWriteRoom,
       LayoutFault::TooManyTexts},
      {"more than the bytes", with(MessageId::QuitOption, long_text),
       kDialogueRuns, 2 * long_text.size(), LayoutFault::PastTheBytes},
      {"two placeholders", with(MessageId::ResultSubtract, "%.3f-%.3f\n"),
       kDialogueRuns, kWriteRoom, LayoutFault::NotThreePlaceholders},
      {"four placeholders",
       with(MessageId::ResultDivide, "%.3f/%.3f=%.3f%.3f\n"), kDialogueRuns,
       kWriteRoom, LayoutFault::NotThreePlaceholders},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TryLayOutTexts(c.texts, c.runs, c.room).fault, c.fault);
  }
}

}  // namespace
}  // namespace shisoku
