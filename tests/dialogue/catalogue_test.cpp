/*
 * Checks the message catalogue entry by entry, with the numeric value of MessageId serving as the
 * index. One test turns a table of hexadecimal bytes, kept in id order, back into strings and
 * compares them with the catalogue's texts. The others cast the numbers from 0 to kMessageCount -
 * 1 to ids, or name ids directly, and check write modes, line feeds, placeholders and byte
 * lengths.
 */
#include "dialogue/catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace shisoku {
namespace {

// The bytes of every text, written out in hexadecimal independently of the
// escapes in the catalogue source.
struct HexEntry {
  // Must equal the entry's position in the table, because the test looks entries up by index.
  MessageId id;
  // Two digits per byte with a single space between bytes and none at the end, the layout FromHex
  // steps through.
  const char* hex;
};
// clang-format off
constexpr HexEntry kHexTable[] = {
    {MessageId::BlankLine, ""},
    {MessageId::MenuAdd, "58 2B 59 3D 5A 20 8C 5E 82 CC 8C 76 8E 5A 20 28 91 AB 82 B5 8E 5A 29 20 82 C8 82 E7 20 31"},
    {MessageId::MenuSubtract, "58 2D 59 3D 5A 20 8C 5E 82 CC 8C 76 8E 5A 20 28 88 F8 82 AB 8E 5A 29 20 82 C8 82 E7 20 32"},
    {MessageId::MenuMultiply, "58 2A 59 3D 5A 20 8C 5E 82 CC 8C 76 8E 5A 20 28 8A 7C 82 AF 8E 5A 29 20 82 C8 82 E7 20 33"},
    {MessageId::MenuDivide, "58 2F 59 3D 5A 20 8C 5E 82 CC 8C 76 8E 5A 20 28 8A 84 82 E8 8E 5A 29 20 82 C8 82 E7 20 34"},
    {MessageId::ChoicePrompt, "81 40 20 20 20 20 81 40 81 40 82 F0 93 FC 97 CD 82 B5 82 C4 82 AD 82 BE 82 B3 82 EA 81 46"},
    {MessageId::AnnounceAdd, "58 2B 59 3D 5A 20 8C 5E 82 CC 91 AB 82 B5 8E 5A 82 F0 8D 73 82 A2 82 DC 82 C2"},
    {MessageId::AnnounceSubtract, "58 2D 59 3D 5A 20 8C 5E 82 CC 88 F8 82 AB 8E 5A 82 F0 8D 73 82 A2 82 DC 82 C2"},
    {MessageId::AnnounceMultiply, "58 2A 59 3D 5A 20 8C 5E 82 CC 8A 7C 82 AF 8E 5A 82 F0 8D 73 82 A2 82 DC 82 C2"},
    {MessageId::AnnounceDivide, "58 2F 59 3D 5A 20 8C 5E 82 CC 8A 84 82 E8 8E 5A 82 F0 8D 73 82 A2 82 DC 82 C2"},
    {MessageId::ChoiceRejected, "82 BF 82 E1 82 F1 82 C6 31 81 60 34 82 CC 82 C7 82 EA 82 A9 82 C9 82 B5 82 C4 82 E2 81 42"},
    {MessageId::OperandsRequest, "82 C5 82 CD 90 94 92 6C 82 F0 93 FC 97 CD 82 B5 82 C4 82 AD 82 BE 82 B3 82 A2 82 C8"},
    {MessageId::XPrompt, "58 3D"},
    {MessageId::YPrompt, "59 3D"},
    {MessageId::ResultAdd, "25 2E 33 66 2B 25 2E 33 66 82 CC 93 9A 82 A6 82 CD 25 2E 33 66 82 C5 82 B7 0A"},
    {MessageId::ResultSubtract, "25 2E 33 66 2D 25 2E 33 66 82 CC 93 9A 82 A6 82 CD 25 2E 33 66 82 C5 82 B7 0A"},
    {MessageId::ResultMultiply, "25 2E 33 66 2A 25 2E 33 66 82 CC 93 9A 82 A6 82 CD 25 2E 33 66 82 C5 82 B7 0A"},
    {MessageId::ResultDivide, "25 2E 33 66 2F 25 2E 33 66 82 CC 93 9A 82 A6 82 CD 25 2E 33 66 82 C5 82 B7 0A"},
    {MessageId::ContinueOption, "82 DC 82 BE 8C 76 8E 5A 82 B7 82 E9 82 F1 82 E2 82 C1 82 BD 82 E7 20 30 0A"},
    {MessageId::QuitOption, "82 E0 82 A4 8E 7E 82 DF 82 E9 82 F1 82 E2 82 C1 82 BD 82 E7 81 40 20 31 0A"},
    {MessageId::AnswerPrompt, "81 40 81 40 81 40 81 40 82 F0 93 FC 97 CD 82 B5 82 C8 82 B3 82 EA 81 46"},
};
// clang-format on

std::string FromHex(const char* hex) {
  std::string bytes;
  // Each pass uses up two digits and the space after them: "58 3D" yields 0x58, leaves "3D",
  // yields 0x3D and ends. Empty input skips the loop and gives an empty string.
  for (std::string_view rest = hex; !rest.empty();) {
    // The value is at most 255; the cast keeps its bit pattern even where char is signed, so bytes
    // from 80 up still compare equal to the catalogue's.
    bytes.push_back(static_cast<char>(
        std::stoi(std::string(rest.substr(0, 2)), nullptr, 16)));
    // The last pair has no space after it, so only 2 characters remain; removing 3 from the view
    // would be undefined.
    rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
  }
  return bytes;
}

TEST(Catalogue, EveryEntryHoldsItsBytes) {
  // An assertion that stops the test, since the loop would read past the end of a table shorter
  // than kMessageCount.
  ASSERT_EQ(std::size(kHexTable), kMessageCount);
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    const HexEntry& entry = kHexTable[i];
    // Together with the size check, this proves that each id from 0 to kMessageCount - 1 has
    // exactly one row.
    EXPECT_EQ(static_cast<std::size_t>(entry.id), i);
    EXPECT_EQ(CatalogueEntry(entry.id).text, FromHex(entry.hex))
        << "entry " << i;
  }
}

TEST(Catalogue, ModesAndOwnLineFeeds) {
  // An id not listed here is expected to be WriteMode::Line, so a new inline message has to be
  // added.
  constexpr MessageId kInline[] = {
      MessageId::ChoicePrompt,   MessageId::XPrompt,
      MessageId::YPrompt,        MessageId::ResultAdd,
      MessageId::ResultSubtract, MessageId::ResultMultiply,
      MessageId::ResultDivide,   MessageId::ContinueOption,
      MessageId::QuitOption,     MessageId::AnswerPrompt};
  // Each of these is also in kInline: a text that carries its own line feed is not written in Line
  // mode.
  constexpr MessageId kOwnLineFeed[] = {
      MessageId::ResultAdd,      MessageId::ResultSubtract,
      MessageId::ResultMultiply, MessageId::ResultDivide,
      MessageId::ContinueOption, MessageId::QuitOption};
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    const auto id = static_cast<MessageId>(i);
    const Message& m = CatalogueEntry(id);
    const bool is_inline = std::find(std::begin(kInline), std::end(kInline),
                                     id) != std::end(kInline);
    const bool own_line_feed =
        std::find(std::begin(kOwnLineFeed), std::end(kOwnLineFeed), id) !=
        std::end(kOwnLineFeed);
    EXPECT_EQ(m.mode, is_inline ? WriteMode::Inline : WriteMode::Line) << i;
    // The emptiness test comes first because back() on an empty view is undefined; an empty text
    // counts as having no line feed.
    EXPECT_EQ(!m.text.empty() && m.text.back() == '\n', own_line_feed) << i;
    // A line feed only at the end, never a carriage return or NUL.
    EXPECT_EQ(m.text.find('\n'),
              own_line_feed ? m.text.size() - 1 : std::string_view::npos)
        << i;
    EXPECT_EQ(m.text.find('\r'), std::string_view::npos) << i;
    EXPECT_EQ(m.text.find('\0'), std::string_view::npos) << i;
  }
}

TEST(Catalogue, OnlyResultFormatsHoldPlaceholders) {
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    const auto id = static_cast<MessageId>(i);
    const std::string_view text = CatalogueEntry(id).text;
    // The range test relies on the four result ids being consecutive in the enum, in the order the
    // hexadecimal table lists them.
    const bool is_format =
        id >= MessageId::ResultAdd && id <= MessageId::ResultDivide;
    const auto percents = std::count(text.begin(), text.end(), '%');
    EXPECT_EQ(percents, is_format ? 3 : 0) << i;
    if (is_format) {
      std::size_t placeholders = 0;
      // The search resumes one character after the previous hit, so the same placeholder is not
      // counted twice.
      for (std::size_t at = text.find(kPlaceholder); at != text.npos;
           at = text.find(kPlaceholder, at + 1)) {
        ++placeholders;
      }
      EXPECT_EQ(placeholders, 3u) << i;
    }
  }
}

// One column per byte in a fixed-pitch console, so the typed number lines
// up after the menu numbers and after the 0 and 1 of the closing lines.
TEST(Catalogue, PromptsLineUpWithTheirOptions) {
  for (const MessageId id :
       {MessageId::MenuAdd, MessageId::MenuSubtract, MessageId::MenuMultiply,
        MessageId::MenuDivide, MessageId::ChoicePrompt}) {
    EXPECT_EQ(CatalogueEntry(id).text.size(), 30u);
  }
  // The 25 bytes include the text's own line feed, leaving 24 before it, the same as the answer
  // prompt's 24.
  EXPECT_EQ(CatalogueEntry(MessageId::ContinueOption).text.size(), 25u);
  EXPECT_EQ(CatalogueEntry(MessageId::QuitOption).text.size(), 25u);
  EXPECT_EQ(CatalogueEntry(MessageId::AnswerPrompt).text.size(), 24u);
}

}  // namespace
}  // namespace shisoku
