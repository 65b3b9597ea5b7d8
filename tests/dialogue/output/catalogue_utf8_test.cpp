// The UTF-8 catalogue against the system's own converter: the same texts
// as the Shift-JIS ones, character for character and column for column.
#include "dialogue/output/catalogue_utf8.hpp"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>

#include "support/catalogue_entry.hpp"
#include "support/shift_jis_converter.hpp"

namespace shisoku {
namespace {

using M = MessageId;
using test::CatalogueEntry;
using test::Utf8CatalogueEntry;
using Utf8Catalogue = test::ShiftJisConverterTest;

TEST_F(Utf8Catalogue, TableAgreesWithTheSystemConverter) {
  for (const shift_jis::DoubleByte& entry : shift_jis::kDoubleBytes) {
    const char bytes[] = {static_cast<char>(entry.code >> 8),
                          static_cast<char>(entry.code & 0xFF)};
    const std::optional<std::string> utf32 =
        to_utf32_(std::string_view(bytes, 2));
    ASSERT_TRUE(utf32.has_value()) << std::hex << entry.code;
    ASSERT_EQ(utf32->size(), 4u) << std::hex << entry.code;
    char32_t code_point = 0;
    for (int i = 3; i >= 0; --i) {
      code_point = code_point << 8 | static_cast<unsigned char>((*utf32)[i]);
    }
    EXPECT_EQ(code_point, entry.code_point) << std::hex << entry.code;
  }
}

TEST_F(Utf8Catalogue, EveryEntryIsItsShiftJisEntryConverted) {
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    SCOPED_TRACE(i);
    const auto id = static_cast<MessageId>(i);
    const std::optional<std::string> converted =
        to_utf8_(CatalogueEntry(id).text);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(Utf8CatalogueEntry(id).text, *converted);
    EXPECT_EQ(Utf8CatalogueEntry(id).mode, CatalogueEntry(id).mode);
  }
}

// A UTF-8 terminal user meets the JIS character, not the full-width tilde
// that code-page-932 converters give.
TEST(Utf8CatalogueWaveDash, IsUnicodeWaveDash) {
  const std::string_view rejected = Utf8CatalogueEntry(M::ChoiceRejected).text;
  EXPECT_NE(rejected.find("1\xE3\x80\x9C"
                          "4"),
            rejected.npos);
  EXPECT_EQ(rejected.find("\xEF\xBD\x9E"), rejected.npos);
}

// Columns of `text` on a UTF-8 terminal, line feeds left out; -1 when it
// is not valid UTF-8 or holds a character without a width.
int Columns(std::string_view text) {
  std::string visible;
  for (const char c : text) {
    if (c != '\n') visible += c;
  }
  const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) return -2;
  const locale_t previous = ::uselocale(utf8);
  std::wstring wide(visible.size() + 1, L'\0');
  const std::size_t n =
      std::mbstowcs(wide.data(), visible.c_str(), wide.size());
  const int columns =
      n == static_cast<std::size_t>(-1) ? -1 : ::wcswidth(wide.c_str(), n);
  ::uselocale(previous);
  ::freelocale(utf8);
  return columns;
}

int ShiftJisColumns(std::string_view text) {
  int columns = 0;
  for (const char c : text) columns += c != '\n';  // a byte is a column
  return columns;
}

TEST(Utf8CatalogueWidths, EveryTextKeepsItsColumns) {
  if (Columns("") == -2) {
    GTEST_FAIL() << "no C.UTF-8 locale (on Debian, part of libc-bin)";
  }
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    SCOPED_TRACE(i);
    const auto id = static_cast<MessageId>(i);
    EXPECT_EQ(Columns(Utf8CatalogueEntry(id).text),
              ShiftJisColumns(CatalogueEntry(id).text));
  }
  // The menu and the closing lines are laid out to line up.
  const struct {
    M id;
    int columns;
  } kLaidOut[] = {
      {M::MenuAdd, 30},    {M::MenuSubtract, 30}, {M::MenuMultiply, 30},
      {M::MenuDivide, 30}, {M::ChoicePrompt, 30}, {M::ContinueOption, 24},
      {M::QuitOption, 24}, {M::AnswerPrompt, 24},
  };
  for (const auto& c : kLaidOut) {
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_EQ(Columns(Utf8CatalogueEntry(c.id).text), c.columns);
  }
}

}  // namespace
}  // namespace shisoku
