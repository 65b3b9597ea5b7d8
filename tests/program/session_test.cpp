// Whole sessions through the built program, with standard input from a
// file, and standard output to a file, /dev/null or /dev/full.
//
// The same tests run against the Windows program under an emulator:
// SHISOKU_PROGRAM names the program, SHISOKU_RUNNER the emulator, and
// SHISOKU_LINE_BREAK=crlf expects each line feed as carriage return and
// line feed on standard output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cases/fault_cases.hpp"
#include "dialogue/output/output_sink.hpp"
#include "support/environment.hpp"
#include "support/program_run.hpp"
#include "support/transcript.hpp"

namespace shisoku {
namespace {

using test::CalculatingCycle;
using test::RejectedCycle;
using test::Text;
using M = MessageId;

using Session = test::ProgramRun;
using test::TextFromEnvironment;

const bool kCrLf =
    std::string(TextFromEnvironment("SHISOKU_LINE_BREAK", "lf")) == "crlf";

// Standard output as the host writes `text`.
std::string Host(const std::string& text) {
  return kCrLf ? test::WithCrLf(text) : text;
}

// Runs the program with `input` as standard input (a file) and standard
// output on `output_path` (captured when empty).
Session RunSession(const std::string& input,
                   const std::string& output_path = "") {
  return test::RunProgramProcess(
      {TextFromEnvironment("SHISOKU_PROGRAM", SHISOKU_PROGRAM),
       TextFromEnvironment("SHISOKU_RUNNER", nullptr)},
      input, output_path);
}

TEST(Sessions, OneAdditionByteForByte) {
  const auto s = RunSession("1\n2\n3\n1\n");
  EXPECT_EQ(
      s.output,
      Host(Text(M::BlankLine) + Text(M::MenuAdd) + Text(M::MenuSubtract) +
           Text(M::MenuMultiply) + Text(M::MenuDivide) + Text(M::ChoicePrompt) +
           Text(M::BlankLine) + Text(M::AnnounceAdd) + Text(M::BlankLine) +
           Text(M::OperandsRequest) + "X=" + "Y=" + Text(M::BlankLine) +
           test::Filled(M::ResultAdd, "2.000", "3.000", "5.000") +
           Text(M::BlankLine) + Text(M::ContinueOption) + Text(M::QuitOption) +
           Text(M::AnswerPrompt)));
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.status, 0);
}

TEST(Sessions, SeveralCyclesAndCarriageReturns) {
  const auto s = RunSession("2\r\n10\r\n2.5\r\n0\r\n7\r\n0\r\n4 1 8 1\r\n");
  EXPECT_EQ(s.output,
            Host(CalculatingCycle(M::AnnounceSubtract, M::ResultSubtract,
                                  "10.000", "2.500", "7.500") +
                 RejectedCycle() +
                 CalculatingCycle(M::AnnounceDivide, M::ResultDivide, "1.000",
                                  "8.000", "0.125")));
  EXPECT_EQ(s.status, 0);
}

// A later choice is read after the white space that the answer before it
// left: both digits of 12 are the choice, which is rejected, and the 5
// after it is the answer that ends the run.
TEST(Sessions, TwoDigitChoiceAfterAnAnswer) {
  const auto s = RunSession("1\n2\n3\n0\n12\n5\n6\n1\n");
  EXPECT_EQ(s.output, Host(CalculatingCycle(M::AnnounceAdd, M::ResultAdd,
                                            "2.000", "3.000", "5.000") +
                           RejectedCycle()));
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.status, 0);
}

// The optimised program must report the condition of the step that raised
// it, and no other: a check moved across its step would miss it or blame
// the next one. On /dev/null (a character device) nothing is held; the
// message is the whole of standard error either way.
TEST(Sessions, FaultCases) {
  for (const test::FaultCase& c : test::kFaultCases) {
    const std::string input = test::TypedInput(c);
    SCOPED_TRACE(input);
    const auto s = RunSession(input);
    EXPECT_EQ(s.output, c.fault ? "" : Host(test::ShownOutput(c)));
    EXPECT_EQ(s.error, c.fault ? test::FaultMessage(c.fault) : "");
    EXPECT_EQ(s.status, c.fault ? 1 : 0);
    const auto on_device = RunSession(input, "/dev/null");
    EXPECT_EQ(on_device.error, s.error);
    EXPECT_EQ(on_device.status, s.status);
  }
}

TEST(Sessions, FaultLosesWhatWasStillHeld) {
  // Two and a half blocks' worth of cycles; the fault then drops the
  // block still held, so the file holds a proper prefix of the transcript.
  std::string input;
  std::string transcript;
  while (transcript.size() < kOutputBlockSize * 5 / 2) {
    input += "1 1 1 0\n";
    transcript += CalculatingCycle(M::AnnounceAdd, M::ResultAdd, "1.000",
                                   "1.000", "2.000");
  }
  input += "4 1 0 1\n";
  transcript = Host(transcript);
  const auto s = RunSession(input);
  EXPECT_EQ(s.status, 1);
  EXPECT_GT(s.output.size(), 0u);
  EXPECT_LT(s.output.size(), transcript.size());
  EXPECT_EQ(transcript.compare(0, s.output.size(), s.output), 0);
}

// /dev/full fails every write (ENOSPC on Linux; under Wine, the disk-full
// error of Windows). The dialogue goes on as on /dev/null, a character
// device too: it reads as far. A fault ends as always; the normal end says
// why it could not write, and ends with status 1.
TEST(Sessions, FullDeviceFailsTheNormalEnd) {
  const std::string program =
      TextFromEnvironment("SHISOKU_PROGRAM", SHISOKU_PROGRAM);
  const std::string name = program.substr(program.find_last_of("/\\") + 1);
  const std::string failed = name.substr(0, name.find('.')) +
                             ": cannot write standard output: No space left "
                             "on device" +
                             (kCrLf ? "\r\n" : "\n");
  const struct {
    std::string input;
    std::string error;
  } cases[] = {
      {"1 2 3 1\n", failed},
      {"1 2 3 0 3 4 5 0 2 9 7 2\n", failed},
      {"1 2 3 0 4 1 0 1\n", test::FaultMessage("Zero Divide")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto shown = RunSession(c.input, "/dev/null");
    const auto full = RunSession(c.input, "/dev/full");
    EXPECT_EQ(full.error, c.error);
    EXPECT_EQ(full.status, 1);
    EXPECT_GT(shown.input_read, 0);
    EXPECT_EQ(full.input_read, shown.input_read);
    EXPECT_EQ(shown.status, c.error == failed ? 0 : 1);
  }
}

}  // namespace
}  // namespace shisoku
