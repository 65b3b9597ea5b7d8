#include "dialogue/output/output_sink.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "support/memory_host.hpp"

namespace shisoku {
namespace {

using test::Host;

// A sink on a fresh in-memory host; the sink is too big for the stack.
class OutputSinkTest : public testing::Test {
 protected:
  void Start(bool hold, bool crlf, std::size_t block = kOutputBlockSize) {
    Host() = test::HostRecord{};
    sink_->Start(hold, crlf, block);
  }

  // The texts, laid end to end in the room and committed at once.
  void Write(std::initializer_list<std::string_view> texts) {
    char* const begin = sink_->Reserve();
    char* end = begin;
    TextBounds bounds;
    std::size_t total = 0;
    for (const std::string_view text : texts) total += text.size();
    for (const std::string_view text : texts) {
      bounds.from_end[bounds.count++] =
          static_cast<std::uint16_t>(total - (end - begin));
      std::memcpy(end, text.data(), text.size());
      end += text.size();
    }
    sink_->Commit(begin, end, bounds);
  }

  std::unique_ptr<OutputSink> sink_ = std::make_unique<OutputSink>();
};

TEST_F(OutputSinkTest, HeldOutputGoesOutInWholeBlocks) {
  for (const std::size_t block : {kOutputBlockSize, std::size_t{7}}) {
    SCOPED_TRACE(block);
    Start(/*hold=*/true, /*crlf=*/false, block);
    // Exactly a block: full, but nothing followed yet.
    std::string expected;
    while (expected.size() < block) {
      const std::string text(
          std::min<std::size_t>(block - expected.size(), kWriteRoom / 2),
          static_cast<char>('a' + expected.size() % 26));
      Write({text});
      expected += text;
    }
    EXPECT_EQ(Host().output_writes, 0u);
    // One byte more flushes the block, whole, and keeps the byte.
    Write({"b", "c"});
    EXPECT_EQ(Host().output_writes, 1u);
    EXPECT_EQ(Host().output, expected);
    expected += "bc";
    // A commit of more than one block's worth flushes each whole one.
    const std::string long_text(3 * block + 1, 'x');
    if (long_text.size() <= kWriteRoom) {
      Write({long_text});
      expected += long_text;
      EXPECT_EQ(Host().output, expected.substr(0, Host().output.size()));
      EXPECT_EQ(Host().output.size() % block, 0u);
      EXPECT_LT(expected.size() - Host().output.size(), block + 1);
    }
    const std::size_t writes = Host().output_writes;
    sink_->Flush();
    EXPECT_EQ(Host().output, expected);
    EXPECT_EQ(Host().output_writes, writes + 1);
    sink_->Flush();  // nothing held: no write at all
    EXPECT_EQ(Host().output_writes, writes + 1);
  }
}

TEST_F(OutputSinkTest, UnheldTextsGoOutOneWriteEach) {
  Start(/*hold=*/false, /*crlf=*/false);
  Write({"X="});
  EXPECT_EQ(Host().output, "X=");
  Write({"\n", "a\n", "Y="});
  EXPECT_EQ(Host().output, "X=\na\nY=");
  EXPECT_EQ(Host().output_writes, 4u);
  // The room writes nothing, and neither does a flush.
  sink_->Flush();
  EXPECT_EQ(Host().output_writes, 4u);
}

TEST_F(OutputSinkTest, CrLfEveryLineFeedAcrossBlocks) {
  for (const std::size_t block : {kOutputBlockSize, std::size_t{5}}) {
    for (const bool hold : {true, false}) {
      SCOPED_TRACE(testing::Message() << block << " " << hold);
      Start(hold, /*crlf=*/true, block);
      Write({"a\n\nb", "\n"});
      if (!hold) {
        EXPECT_EQ(Host().output_writes, 2u);
      }
      // The pair may be cut where a block is full: CR in one, LF in the next.
      std::string filler(block < 10 ? 3 : kWriteRoom - 1, 'x');
      Write({filler + "\n"});
      sink_->Flush();
      EXPECT_EQ(Host().output, "a\r\n\r\nb\r\n" + filler + "\r\n");
    }
  }
}

// Held output after a fault: whole blocks, then nothing, also when a pair
// is cut.
TEST_F(OutputSinkTest, CrLfHeldBlocksAreWhole) {
  Start(/*hold=*/true, /*crlf=*/true, 4);
  Write({"ab\n"});  // "ab\r\n": exactly one block, not yet flushed
  EXPECT_EQ(Host().output, "");
  Write({"c\n\n"});  // "c\r\n\r\n": two whole blocks go out
  EXPECT_EQ(Host().output, "ab\r\nc\r\n\r");
  Write({"d"});
  EXPECT_EQ(Host().output, "ab\r\nc\r\n\r");
  sink_->Flush();
  EXPECT_EQ(Host().output, "ab\r\nc\r\n\r\nd");
}

// A failed write is not retried, and the first failure is the one kept,
// through later writes that go and later ones that fail otherwise, until
// the sink starts again.
TEST_F(OutputSinkTest, FailedWriteIsKeptNotRetried) {
  using host::WriteOutcome;
  Start(/*hold=*/true, /*crlf=*/false);
  EXPECT_EQ(sink_->Failure(), WriteOutcome::Written);
  Write({"lost"});
  Host().options.output_fails = true;
  Host().options.failure = WriteOutcome::FileTooLarge;
  sink_->Flush();
  EXPECT_EQ(sink_->Failure(), WriteOutcome::FileTooLarge);
  Host().options.output_fails = false;
  Write({"kept"});
  sink_->Flush();
  EXPECT_EQ(Host().output, "kept");
  EXPECT_EQ(Host().output_writes, 2u);
  Host().options.output_fails = true;
  Host().options.failure = WriteOutcome::ReaderGone;
  Write({"lost"});
  sink_->Flush();
  EXPECT_EQ(sink_->Failure(), WriteOutcome::FileTooLarge);
  Start(/*hold=*/true, /*crlf=*/false);
  EXPECT_EQ(sink_->Failure(), WriteOutcome::Written);
}

// Whole blocks that go out before the end fail as the last flush does.
TEST_F(OutputSinkTest, FailedBlockIsKept) {
  Start(/*hold=*/true, /*crlf=*/false, 4);
  Host().options.output_fails = true;
  Write({"abcdef"});  // one whole block goes out, and fails
  EXPECT_EQ(Host().output_writes, 1u);
  EXPECT_EQ(sink_->Failure(), host::WriteOutcome::NoSpace);
}

}  // namespace
}  // namespace shisoku
