// Standard output of whole runs over the in-memory host: when it is written
// out, how a line break goes out, and what a failed write changes.
#include "dialogue/output/console_output.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_host.hpp"
#include "support/transcript.hpp"

namespace shisoku {
namespace {

using test::CalculatingCycle;
using test::Menu;
using test::RejectedCycle;
using test::RunProgram;
using test::Text;
using test::UpToX;
using M = MessageId;

TEST(ConsoleOutput, CharacterDeviceHoldsNothingBack) {
  test::HostOptions terminal;
  terminal.output_is_character_device = true;
  terminal.read_limit = 2;  // one short line per read, as a terminal gives
  const auto run = RunProgram("1\n2\n3\n1\n", terminal);
  const std::string expected =
      CalculatingCycle(M::AnnounceAdd, M::ResultAdd, "2.000", "3.000", "5.000");
  EXPECT_EQ(run.output, expected);
  // When each read began, every prompt before it had been written out.
  const auto& at_read = test::Host().output_size_at_read;
  ASSERT_GE(at_read.size(), 4u);
  EXPECT_EQ(at_read[0], Menu().size());
  EXPECT_EQ(at_read[1], (Menu() + UpToX(M::AnnounceAdd)).size());
  EXPECT_EQ(at_read[2],
            (Menu() + UpToX(M::AnnounceAdd) + Text(M::YPrompt)).size());
  EXPECT_EQ(at_read[3], expected.size());
  // One write per text: six up to the menu read, five up to X, the Y
  // prompt, the blank line, the result line and four up to the answer.
  EXPECT_EQ(test::Host().output_writes, 18u);
}

TEST(ConsoleOutput, FileOrPipeIsHeldUntilTheEnd) {
  const auto run = RunProgram("1\n2\n3\n1\n");
  EXPECT_EQ(test::Host().output_size_at_read.front(), 0u);
  EXPECT_EQ(test::Host().output_writes, 1u);
  EXPECT_EQ(run.output.size(), CalculatingCycle(M::AnnounceAdd, M::ResultAdd,
                                                "2.000", "3.000", "5.000")
                                   .size());
}

TEST(ConsoleOutput, LongSessionsGoOutInBlocks) {
  std::string input;
  for (int i = 0; i < 2000; ++i) input += "3 1.5 2 0\n";
  input += "5 1\n";
  const auto run = RunProgram(input);
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    expected += CalculatingCycle(M::AnnounceMultiply, M::ResultMultiply,
                                 "1.500", "2.000", "3.000");
  }
  expected += RejectedCycle();
  EXPECT_EQ(run.output, expected);
  EXPECT_GT(test::Host().output_writes, 1u);
}

// A fault after more than a block: the file holds the whole blocks of what
// was written before it, then nothing; the blank line before the result
// line counts as written.
TEST(ConsoleOutput, FaultAfterBlocksLeavesWholeBlocks) {
  for (const bool crlf : {false, true}) {
    test::HostOptions options;
    options.line_break_is_crlf = crlf;
    std::string input;
    std::string written;
    while (written.size() < kOutputBlockSize * 5 / 2) {
      input += "3 1.5 2 0\n";
      written += CalculatingCycle(M::AnnounceMultiply, M::ResultMultiply,
                                  "1.500", "2.000", "3.000");
    }
    input += "4 1 0\n";
    written += Menu() + UpToX(M::AnnounceDivide) + Text(M::YPrompt) +
               Text(M::BlankLine);
    if (crlf) written = test::WithCrLf(written);
    const auto run = RunProgram(input, options);
    EXPECT_EQ(run.status, 1);
    const std::size_t blocks = (written.size() - 1) / kOutputBlockSize;
    EXPECT_EQ(blocks, 2u);
    EXPECT_EQ(run.output, written.substr(0, blocks * kOutputBlockSize));
  }
}

TEST(ConsoleOutput, CrLfHostTranslatesEveryLineFeed) {
  test::HostOptions crlf;
  crlf.line_break_is_crlf = true;
  const auto run = RunProgram("4 1 0\n", crlf);
  const std::string expected =
      test::WithCrLf(Menu() + UpToX(M::AnnounceDivide) + Text(M::YPrompt) +
                     Text(M::BlankLine));
  // The fault ends the run abruptly: what was held is lost, so use a
  // character device to see it, and the error stays untranslated.
  crlf.output_is_character_device = true;
  const auto shown = RunProgram("4 1 0\n", crlf);
  EXPECT_EQ(shown.output, expected);
  EXPECT_EQ(shown.error, test::FaultMessage("Zero Divide"));
  EXPECT_EQ(run.output, "");
}

// A failed write changes nothing while the run goes on: the same reads
// and the same writes. Only the normal end tells: status 1, and one line on
// standard error with the reason, none for a reader that has gone.
TEST(ConsoleOutput, FailedWritesChangeOnlyTheEnd) {
  using host::WriteOutcome;
  const std::string input = "1 2 3 0 4 1 2 1\n";
  const std::string prefix = "shisoku: cannot write standard output: ";
  const struct {
    WriteOutcome failure;
    std::string reason;  // empty: no line
  } cases[] = {
      {WriteOutcome::NoSpace, "No space left on device"},
      {WriteOutcome::QuotaExceeded, "Disk quota exceeded"},
      {WriteOutcome::FileTooLarge, "File too large"},
      {WriteOutcome::DeviceError, "Input/output error"},
      {WriteOutcome::NotWritable, "Bad file descriptor"},
      {WriteOutcome::OtherFailure, "Unknown error"},
      {WriteOutcome::ReaderGone, ""},
  };
  for (const bool terminal : {false, true}) {
    for (const bool crlf : {false, true}) {
      test::HostOptions options;
      options.output_is_character_device = terminal;
      options.line_break_is_crlf = crlf;
      RunProgram(input, options);
      const test::HostRecord good = test::Host();
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "terminal " << terminal << ", crlf "
                                        << crlf << ", " << c.reason);
        options.output_fails = true;
        options.failure = c.failure;
        const auto run = RunProgram(input, options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, c.reason.empty()
                                 ? ""
                                 : prefix + c.reason + (crlf ? "\r\n" : "\n"));
        EXPECT_EQ(test::Host().input_reads, good.input_reads);
        EXPECT_EQ(test::Host().input_position, good.input_position);
        EXPECT_EQ(test::Host().output_writes, good.output_writes);
      }
    }
  }
}

// The fault end is as it was: its message alone, held output dropped.
TEST(ConsoleOutput, FaultAfterFailedWritesIsTheFaultEnd) {
  test::HostOptions full;
  full.output_fails = true;
  for (const bool terminal : {false, true}) {
    full.output_is_character_device = terminal;
    const auto run = RunProgram("1 2 3 0 4 1 0 1\n", full);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, test::FaultMessage("Zero Divide"));
  }
}

}  // namespace
}  // namespace shisoku
