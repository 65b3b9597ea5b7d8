#include "dialogue/output_sink.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/memory_host.hpp"

namespace shisoku {
namespace {

using test::Host;

// A sink on a fresh in-memory host; the sink is too big for the stack.
class OutputSinkTest : public testing::Test {
 protected:
  void Start(bool hold, bool crlf) {
    Host() = test::HostRecord{};
    sink_->Start(hold, crlf);
  }

  std::unique_ptr<OutputSink> sink_ = std::make_unique<OutputSink>();
};

TEST_F(OutputSinkTest, HeldOutputGoesOutInFullBlocks) {
  Start(/*hold=*/true, /*crlf=*/false);
  const std::string block(kOutputBlockSize, 'a');
  sink_->Write(block);
  EXPECT_EQ(Host().output_writes, 0u);  // full, but nothing followed yet
  sink_->Write("bc");
  EXPECT_EQ(Host().output_writes, 1u);
  EXPECT_EQ(Host().output, block);
  sink_->WritePadded<8>(std::string_view("defghijk", 1));
  EXPECT_EQ(Host().output_writes, 1u);
  sink_->HandOver();
  EXPECT_EQ(Host().output, block + "bcd");
  sink_->HandOver();  // nothing held: no write at all
  EXPECT_EQ(Host().output_writes, 2u);
}

TEST_F(OutputSinkTest, UnheldTextGoesOutAtOnce) {
  Start(/*hold=*/false, /*crlf=*/false);
  sink_->Write("X=");
  EXPECT_EQ(Host().output, "X=");
  sink_->WritePadded<8>(std::string_view("Y=\0\0\0\0\0\0", 2));
  EXPECT_EQ(Host().output, "X=Y=");
  EXPECT_EQ(Host().output_writes, 2u);
  // Longer than a block: as many writes as it takes, all at once.
  const std::string long_text(kOutputBlockSize + 10, 'z');
  sink_->Write(long_text);
  EXPECT_EQ(Host().output, "X=Y=" + long_text);
  EXPECT_EQ(Host().output_writes, 4u);
}

TEST_F(OutputSinkTest, CrLfEveryLineFeedAcrossBlocks) {
  for (const bool hold : {true, false}) {
    SCOPED_TRACE(hold);
    Start(hold, /*crlf=*/true);
    sink_->Write("a\n\nb");
    sink_->WritePadded<8>(std::string_view("\n\0\0\0\0\0\0\0", 1));
    // The pair is cut where the block is full: CR in one, LF in the next.
    const std::string filler(kOutputBlockSize - 9, 'x');
    sink_->Write(filler + "\n");
    sink_->HandOver();
    EXPECT_EQ(Host().output, "a\r\n\r\nb\r\n" + filler + "\r\n");
  }
}

TEST_F(OutputSinkTest, FailedWriteIsNotRetried) {
  Start(/*hold=*/true, /*crlf=*/false);
  sink_->Write("lost");
  Host().options.output_fails = true;
  sink_->HandOver();
  Host().options.output_fails = false;
  sink_->Write("kept");
  sink_->HandOver();
  EXPECT_EQ(Host().output, "kept");
  EXPECT_EQ(Host().output_writes, 2u);
}

}  // namespace
}  // namespace shisoku
