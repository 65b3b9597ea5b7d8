#include "dialogue/output/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "cases/golden_catalogue.hpp"
#include "dialogue/output/result_line.hpp"
#include "support/catalogue_entry.hpp"

namespace shisoku {
namespace {

using test::CatalogueEntry;
using test::FromHex;
using test::GoldenEntry;
using test::kGolden;

TEST(Catalogue, OneGoldenEntryPerMessageIdInOrder) {
  ASSERT_EQ(std::size(kGolden), kMessageCount);
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    SCOPED_TRACE(kGolden[i].name);
    EXPECT_EQ(static_cast<std::size_t>(kGolden[i].id), i);
  }
}

TEST(Catalogue, EveryEntryHoldsItsBytesAndMode) {
  for (const GoldenEntry& golden : kGolden) {
    SCOPED_TRACE(golden.name);
    const Message& m = CatalogueEntry(golden.id);
    EXPECT_EQ(m.text, FromHex(golden.hex));
    EXPECT_EQ(m.mode, golden.mode);
  }
}

TEST(Catalogue, LineFeedsOnlyAtTheEndOfInlineTexts) {
  for (const GoldenEntry& golden : kGolden) {
    SCOPED_TRACE(golden.name);
    const Message& m = CatalogueEntry(golden.id);
    const bool own_line_feed = !m.text.empty() && m.text.back() == '\n';
    // A Line text with a line feed of its own would end in an empty line.
    if (own_line_feed) {
      EXPECT_EQ(m.mode, WriteMode::Inline);
    }
    // A line feed only at the end, never a carriage return or NUL.
    EXPECT_EQ(m.text.find('\n'),
              own_line_feed ? m.text.size() - 1 : std::string_view::npos);
    EXPECT_EQ(m.text.find('\r'), std::string_view::npos);
    EXPECT_EQ(m.text.find('\0'), std::string_view::npos);
  }
}

TEST(Catalogue, OnlyResultFormatsHoldPlaceholders) {
  for (const GoldenEntry& golden : kGolden) {
    SCOPED_TRACE(golden.name);
    const std::string_view text = CatalogueEntry(golden.id).text;
    const bool is_format = golden.id >= MessageId::ResultAdd &&
                           golden.id <= MessageId::ResultDivide;
    const auto percents = std::count(text.begin(), text.end(), '%');
    EXPECT_EQ(percents, is_format ? 3 : 0);
    if (is_format) {
      std::size_t placeholders = 0;
      for (std::size_t at = text.find(kPlaceholder); at != text.npos;
           at = text.find(kPlaceholder, at + 1)) {
        ++placeholders;
      }
      EXPECT_EQ(placeholders, 3u);
    }
  }
}

// One column per byte in a fixed-pitch console, so the typed number lines
// up after the menu numbers and after the 0 and 1 of the closing lines.
TEST(Catalogue, PromptsLineUpWithTheirOptions) {
  const struct {
    MessageId id;
    std::size_t columns;
  } kLaidOut[] = {
      {MessageId::MenuAdd, 30},      {MessageId::MenuSubtract, 30},
      {MessageId::MenuMultiply, 30}, {MessageId::MenuDivide, 30},
      {MessageId::ChoicePrompt, 30}, {MessageId::ContinueOption, 25},
      {MessageId::QuitOption, 25},   {MessageId::AnswerPrompt, 24},
  };
  for (const auto& c : kLaidOut) {
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_EQ(CatalogueEntry(c.id).text.size(), c.columns);
  }
}

}  // namespace
}  // namespace shisoku
