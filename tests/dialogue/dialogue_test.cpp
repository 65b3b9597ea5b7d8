// Whole runs of the program in process, over the in-memory host.
#include "dialogue/dialogue.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cases/fault_cases.hpp"
#include "support/memory_host.hpp"
#include "support/transcript.hpp"

namespace shisoku {
namespace {

using test::CalculatingCycle;
using test::Closing;
using test::Menu;
using test::RejectedCycle;
using test::RunProgram;
using test::Text;
using test::UpToX;
using M = MessageId;

struct CycleCase {
  const char* input;  // one cycle, then the stop answer
  M announcement;
  M format;
  const char* x;
  const char* y;
  const char* z;
};

TEST(Dialogue, ResultLines) {
  const CycleCase cases[] = {
      {"1\n2\n3\n1", M::AnnounceAdd, M::ResultAdd, "2.000", "3.000", "5.000"},
      // "1.5": the menu takes 1, X the rest of the line, .5; Y the next line.
      {"1.5\n2\n1", M::AnnounceAdd, M::ResultAdd, "0.500", "2.000", "2.500"},
      {"2 1 3 1", M::AnnounceSubtract, M::ResultSubtract, "1.000", "3.000",
       "-2.000"},
      {"4 1 4 1", M::AnnounceDivide, M::ResultDivide, "1.000", "4.000",
       "0.250"},
      {"1 1 -3 1", M::AnnounceAdd, M::ResultAdd, "1.000", "-3.000", "-2.000"},
      {"4 17 16 1", M::AnnounceDivide, M::ResultDivide, "17.000", "16.000",
       "1.063"},
      {"4 5 16 1", M::AnnounceDivide, M::ResultDivide, "5.000", "16.000",
       "0.313"},
      {"2 0.0001 0.0005 1", M::AnnounceSubtract, M::ResultSubtract, "0.000",
       "0.001", "0.000"},
      {"3 -1 0 1", M::AnnounceMultiply, M::ResultMultiply, "-1.000", "0.000",
       "0.000"},
      {"3 1e20 1000 1", M::AnnounceMultiply, M::ResultMultiply,
       "100000000000000000000.000", "1000.000", "100000000000000000000000.000"},
      {"65537 2 3 1", M::AnnounceAdd, M::ResultAdd, "2.000", "3.000", "5.000"},
      {"1 1e-400 -1e-400 1", M::AnnounceAdd, M::ResultAdd, "0.000", "0.000",
       "0.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto run = RunProgram(std::string(c.input) + "\n");
    EXPECT_EQ(run.output,
              CalculatingCycle(c.announcement, c.format, c.x, c.y, c.z));
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Dialogue, RejectedChoicesAskForNoOperands) {
  for (const char* choice : {"0", "5", "-1", "32767", "-32768", "65541"}) {
    SCOPED_TRACE(choice);
    const auto run = RunProgram(std::string(choice) + "\n1\n");
    EXPECT_EQ(run.output, RejectedCycle());
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Dialogue, ContinueAnswers) {
  // 0 and 65536 both start another cycle; 1, 2, -1 and 65537 stop.
  for (const char* stop : {"1", "2", "-1", "65537"}) {
    SCOPED_TRACE(stop);
    const auto run = RunProgram(std::string("0 0 0 65536 0 ") + stop + "\n");
    EXPECT_EQ(run.output, RejectedCycle() + RejectedCycle() + RejectedCycle());
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Dialogue, ARejectedChoiceLeavesTheOperands) {
  // After the rejected 9 the menu choice holds 0, and the "3" that follows
  // the continue answer is the next menu choice; X and Y are read afresh.
  const auto run = RunProgram("1 2 3 0\n9 0\n3 4 5 1\n");
  EXPECT_EQ(run.output,
            CalculatingCycle(M::AnnounceAdd, M::ResultAdd, "2.000", "3.000",
                             "5.000") +
                RejectedCycle() +
                CalculatingCycle(M::AnnounceMultiply, M::ResultMultiply,
                                 "4.000", "5.000", "20.000"));
}

// What happens when a read stores nothing.
struct NothingStoredCase {
  const char* name;
  std::string input;
  std::string output;
};

TEST(Dialogue, ReadsThatStoreNothing) {
  const std::string add_cycle =
      CalculatingCycle(M::AnnounceAdd, M::ResultAdd, "2.000", "3.000", "5.000");
  const NothingStoredCase cases[] = {
      {"no input at all", "", Menu()},
      {"only blank lines", "\n  \n\t\n", Menu()},
      {"end of input at X", "1\n", Menu() + UpToX(M::AnnounceAdd)},
      {"end of input at Y", "1 2\n",
       Menu() + UpToX(M::AnnounceAdd) + Text(M::YPrompt)},
      {"end of input at the continue prompt", "1 2 3\n", add_cycle},
      {"Ctrl-Z at the menu",
       "\x1A"
       "1 2 3 1\n",
       Menu()},
      {"junk before any choice", "abc\n", RejectedCycle()},
      {"junk at X", "1 abc\n", Menu() + UpToX(M::AnnounceAdd)},
      {"junk at Y", "1 2 x\n",
       Menu() + UpToX(M::AnnounceAdd) + Text(M::YPrompt)},
      // The menu keeps the last choice; "." is then X, zero.
      {"junk the menu passes on", "1 2 3 0\n.\n4\n1\n",
       add_cycle + CalculatingCycle(M::AnnounceAdd, M::ResultAdd, "0.000",
                                    "4.000", "4.000")},
      // The continue answer keeps its 0: the stuck "." would repeat the
      // cycle for ever, but the cycle that consumes nothing is the last.
      {"a cycle that consumes nothing", "5 0 .\n",
       RejectedCycle() + RejectedCycle() + RejectedCycle()},
      // A lone sign: the menu consumes it and finds the space, then 2.
      {"a sign alone at the menu", "- 2 7 1\n", RejectedCycle()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = RunProgram(c.input);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
  }
}

TEST(Dialogue, AnyBytesEndTheRun) {
  // Junk with no number in it: every kind of byte but digits and signs.
  std::string junk;
  for (int b = 0; b < 256; ++b) {
    if ((b < '0' || b > '9') && b != '+' && b != '-') junk.push_back(char(b));
  }
  for (int i = 0; i < 12; ++i) junk += junk;
  const auto run = RunProgram(junk);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.error, "");
}

// Shown on a character device up to the fault, with its message and
// status 1; redirected, everything was still held and is lost.
TEST(Dialogue, FaultCases) {
  for (const test::FaultCase& c : test::kFaultCases) {
    const std::string input = test::TypedInput(c);
    SCOPED_TRACE(input);
    test::HostOptions terminal;
    terminal.output_is_character_device = true;
    auto run = RunProgram(input, terminal);
    EXPECT_EQ(run.output, test::ShownOutput(c));
    EXPECT_EQ(run.error, c.fault ? test::FaultMessage(c.fault) : "");
    EXPECT_EQ(run.status, c.fault ? 1 : 0);
    run = RunProgram(input);
    EXPECT_EQ(run.output, c.fault ? "" : test::ShownOutput(c));
    EXPECT_EQ(run.status, c.fault ? 1 : 0);
  }
}

}  // namespace
}  // namespace shisoku
