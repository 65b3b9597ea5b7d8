// Whole sessions of shisoku-utf8 against those of shisoku, converted by the
// system's converter: the same dialogue, only the texts' encoding differs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/environment.hpp"
#include "support/program_run.hpp"
#include "support/shift_jis_converter.hpp"

namespace shisoku {
namespace {

using Utf8Sessions = test::ShiftJisConverterTest;

using test::ProgramRun;

// The built programs, or those SHISOKU_PROGRAM and SHISOKU_UTF8_PROGRAM name
// (the installed ones, in the Debian package's autopkgtest).
const char* const kProgram =
    test::TextFromEnvironment("SHISOKU_PROGRAM", SHISOKU_PROGRAM);
const char* const kUtf8Program =
    test::TextFromEnvironment("SHISOKU_UTF8_PROGRAM", SHISOKU_UTF8_PROGRAM);

// `program` with standard input from a file holding `input`.
ProgramRun RunProgram(const char* program, const std::string& input) {
  return test::RunProgramProcess({program}, input);
}

TEST_F(Utf8Sessions, AreTheShiftJisSessionsConverted) {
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
    SCOPED_TRACE(s.input);
    const ProgramRun shift_jis = RunProgram(kProgram, s.input);
    const ProgramRun utf8 = RunProgram(kUtf8Program, s.input);
    EXPECT_EQ(shift_jis.status, s.status);
    EXPECT_EQ(utf8.status, shift_jis.status);
    EXPECT_EQ(utf8.error, shift_jis.error);
    const std::optional<std::string> converted = to_utf8_(shift_jis.output);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(utf8.output, *converted);
    for (const std::string_view text : s.holds) {
      EXPECT_NE(utf8.output.find(text), utf8.output.npos) << text;
    }
  }
}

}  // namespace
}  // namespace shisoku
