// The one sink through which every text reaches standard output.
//
// A writer asks for room, writes its texts there and commits them. On a
// file or a pipe the texts are held in a block, which is flushed when it is
// full and at the normal end; a commit may run past the block's end into
// its spare room, and what lies past the end is carried to the front of the
// next block. So only whole blocks ever go out before the end. On a
// character device, and on a host that writes a line feed as CR LF, each
// text is taken on its own: translated, and written at once on a device.
#pragma once

#include <array>
#include <cstddef>

#include "dialogue/output/text_bounds.hpp"
#include "platform/host.hpp"

namespace shisoku {

// Large enough that a batch run makes few writes (each write costs the
// kernel more than its bytes; bench/run.sh times the floor in 64 KiB and in
// these blocks), small enough to keep the resident size well under a
// megabyte and a half.
inline constexpr std::size_t kOutputBlockSize = 256 * 1024;

// The room Reserve gives: no commit writes more.
inline constexpr std::size_t kWriteRoom = 2048;

class OutputSink {
 public:
  // Decides, once, whether output is held and how a line feed goes out.
  // Tests may give a smaller block.
  void Start(bool hold, bool crlf, std::size_t block_size = kOutputBlockSize) {
    end_ = block_.data();
    block_size_ = block_size;
    hold_ = hold;
    crlf_ = crlf;
    failure_ = host::WriteOutcome::Written;
    limit_ = block_.data() + (hold && !crlf ? block_size : 0);
  }

  // Where kWriteRoom bytes may be written; always available.
  char* Reserve() { return end_; }

  // Takes the texts written from `begin`, the last Reserve, to `end`.
  void Commit(char* begin, char* end, const TextBounds& texts) {
    if (end > limit_) [[unlikely]] {
      CommitPastLimit(begin, end, texts);
      return;
    }
    end_ = end;
  }

  // Writes everything held. A failed write is not retried: the text is
  // lost, and nothing changes but Failure.
  void Flush();

  // Written while every write so far went whole; otherwise why the first
  // that failed did not.
  host::WriteOutcome Failure() const { return failure_; }

 private:
  void CommitPastLimit(char* begin, char* end, const TextBounds& texts);
  void Append(const char* begin, const char* end);
  void FlushWholeBlocks();
  void Write(const char* data, std::size_t size);

  // A block, then room for one commit past its end, twice over for the
  // carriage returns of a CR LF host.
  std::array<char, kOutputBlockSize + 2 * kWriteRoom> block_;
  char* end_ = block_.data();  // of what is held
  // A commit that ends at or before this needs nothing more: the block's
  // end for held output with plain line feeds; its start, so that every
  // commit is taken text by text, otherwise.
  char* limit_ = block_.data() + kOutputBlockSize;
  std::size_t block_size_ = kOutputBlockSize;
  bool hold_ = true;
  bool crlf_ = false;
  host::WriteOutcome failure_ = host::WriteOutcome::Written;
};

}  // namespace shisoku
