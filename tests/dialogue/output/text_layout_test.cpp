#include "dialogue/output/text_layout.hpp"

#include <gtest/gtest.h>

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
                                  const TextRun& run) {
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
    const TextRun& run =
        kActiveTexts.messages[static_cast<std::size_t>(golden.id)];
    EXPECT_EQ(CutTexts(kActiveTexts, run), std::vector{expected});
  }
}

// Every run is its entries' written forms, one text each, in the dialogue's
// order; every result format is its pieces around the placeholders; and
// every piece can be read a long move from its start.
template <const Catalogue& kTexts>
void ExpectLaidOut() {
  static constexpr TextLayout kLayout = LayOutDialogueTexts(kTexts);
  auto form = [](MessageId id) {
    const Message& m = kTexts[static_cast<std::size_t>(id)];
    return std::string(m.text) + (m.mode == WriteMode::Line ? "\n" : "");
  };
  auto expect_run = [&](const TextRun& run, std::span<const MessageId> ids) {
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

}  // namespace
}  // namespace shisoku
