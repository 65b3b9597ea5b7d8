#include "dialogue/output/output_sink.hpp"

#include <cstring>

#include "platform/host.hpp"

namespace shisoku {

void OutputSink::Flush() {
  const auto size = static_cast<std::size_t>(end_ - block_.data());
  if (size > 0) Write(block_.data(), size);
  end_ = block_.data();
}

void OutputSink::CommitPastLimit(char* begin, char* end,
                                 const TextBounds& texts) {
  if (limit_ != block_.data()) {  // held as it is, past the block
    end_ = end;
    FlushWholeBlocks();
    return;
  }
  // The texts lie where the translated ones go: take them out first.
  std::array<char, kWriteRoom> taken;
  const auto size = static_cast<std::size_t>(end - begin);
  std::memcpy(taken.data(), begin, size);
  const char* const taken_end = taken.data() + size;
  const char* text = taken.data();
  for (std::size_t i = 0; i < texts.count; ++i) {
    Append(text, taken_end - texts.from_end[i]);
    text = taken_end - texts.from_end[i];
  }
  Append(text, taken_end);
  if (hold_) FlushWholeBlocks();
}

// One text, each line feed as the host writes it; on a character device it
// goes out now, in one write.
void OutputSink::Append(const char* begin, const char* end) {
  for (const char* at = begin; at != end; ++at) {
    if (crlf_ && *at == '\n') *end_++ = '\r';
    *end_++ = *at;
  }
  if (!hold_) Flush();
}

// Only whole blocks go out; what lies past the last is carried to the front.
void OutputSink::FlushWholeBlocks() {
  char* block = block_.data();
  while (static_cast<std::size_t>(end_ - block) > block_size_) {
    Write(block, block_size_);
    block += block_size_;
  }
  const auto rest = static_cast<std::size_t>(end_ - block);
  std::memmove(block_.data(), block, rest);
  end_ = block_.data() + rest;
}

// The first failure is the one the normal end reports.
void OutputSink::Write(const char* data, std::size_t size) {
  const host::WriteOutcome outcome = host::WriteStandardOutput(data, size);
  if (failure_ == host::WriteOutcome::Written) failure_ = outcome;
}

}  // namespace shisoku
