// The UTF-8 catalogue and shisoku-utf8 against the system's own converter:
// the same texts as the Shift-JIS ones, character for character and column
// for column.
#include "dialogue/catalogue_utf8.hpp"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.hpp"

namespace shisoku {
namespace {

using M = MessageId;

// glibc's converter. SHIFT_JIS follows JIS X 0208, which puts 81 60 at
// U+301C, the choice made for the UTF-8 catalogue.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (Usable()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Empty when the converter rejects a byte.
  std::optional<std::string> operator()(std::string_view text) {
    std::string in(text);
    std::string out(4 * in.size() + 16, '\0');
    char* in_at = in.data();
    char* out_at = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(cd_, &in_at, &in_left, &out_at, &out_left) ==
            static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return std::nullopt;
    }
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  iconv_t cd_;
};

class Utf8Catalogue : public testing::Test {
 protected:
  void SetUp() override {
    if (!to_utf8_.Usable() || !to_utf32_.Usable()) {
      GTEST_FAIL() << "the system has no SHIFT_JIS converter (on Debian, "
                      "the gconv modules of libc6)";
    }
  }

  Converter to_utf8_{"UTF-8", "SHIFT_JIS"};
  Converter to_utf32_{"UTF-32LE", "SHIFT_JIS"};
};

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
    const auto id = static_cast<MessageId>(i);
    const std::optional<std::string> converted =
        to_utf8_(CatalogueEntry(id).text);
    ASSERT_TRUE(converted.has_value()) << "entry " << i;
    EXPECT_EQ(Utf8CatalogueEntry(id).text, *converted) << "entry " << i;
    EXPECT_EQ(Utf8CatalogueEntry(id).mode, CatalogueEntry(id).mode)
        << "entry " << i;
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
    const auto id = static_cast<MessageId>(i);
    EXPECT_EQ(Columns(Utf8CatalogueEntry(id).text),
              ShiftJisColumns(CatalogueEntry(id).text))
        << "entry " << i;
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
    EXPECT_EQ(Columns(Utf8CatalogueEntry(c.id).text), c.columns)
        << "entry " << static_cast<int>(c.id);
  }
}

using test::ProgramRun;

// `program` with standard input from a file holding `input`.
ProgramRun RunProgram(const char* program, const std::string& input) {
  return test::RunProgramProcess({program}, input);
}

TEST_F(Utf8Catalogue, SessionsAreTheShiftJisSessionsConverted) {
  const struct {
    const char* input;
    int status;
    std::vector<std::string_view> holds;  // texts the UTF-8 session holds
  } kSessions[] = {
      // Subtraction, a rejected choice, then a division.
      {"2\n10\n2.5\n0\n7\n0\n4 1 8 1\n",
       0,
       {"10.000-2.500の答えは7.500です\n", "ちゃんと1〜4のどれかにしてや。\n",
        "1.000/8.000の答えは0.125です\n"}},
      // Junk at the first menu is a rejected choice; still unread at the
      // continue prompt, it ends the dialogue there.
      {"abc\n", 0, {"ちゃんと1〜4のどれかにしてや。\n"}},
      // Input that is not a number at an operand prompt ends the dialogue.
      {"1 5 x\n", 0, {"X+Y=Z 型の足し算を行いまつ\n"}},
      {"4 1 0 1\n", 1, {}},
  };
  for (const auto& s : kSessions) {
    const ProgramRun shift_jis = RunProgram(SHISOKU_PROGRAM, s.input);
    const ProgramRun utf8 = RunProgram(SHISOKU_UTF8_PROGRAM, s.input);
    EXPECT_EQ(shift_jis.status, s.status) << s.input;
    EXPECT_EQ(utf8.status, shift_jis.status) << s.input;
    EXPECT_EQ(utf8.error, shift_jis.error) << s.input;
    const std::optional<std::string> converted = to_utf8_(shift_jis.output);
    ASSERT_TRUE(converted.has_value()) << s.input;
    EXPECT_EQ(utf8.output, *converted) << s.input;
    for (const std::string_view text : s.holds) {
      EXPECT_NE(utf8.output.find(text), utf8.output.npos) << s.input << text;
    }
  }
}

}  // namespace
}  // namespace shisoku
