#include "dialogue/output_sink.hpp"

#include <algorithm>

#include "platform/host.hpp"

namespace shisoku {

void OutputSink::HandOver() {
  if (size_ > 0) host::WriteStandardOutput(block_.data(), size_);
  size_ = 0;
}

void OutputSink::WriteTranslated(std::string_view bytes) {
  while (!bytes.empty()) {
    // Copy up to the next line feed, or everything on a host that writes
    // a line feed as it is.
    std::size_t run = crlf_ ? bytes.find('\n') : bytes.npos;
    if (run == 0) {
      Put('\r');
      Put('\n');
      bytes.remove_prefix(1);
      continue;
    }
    run = std::min(run, bytes.size());
    Copy(bytes.substr(0, run));
    bytes.remove_prefix(run);
  }
  // On a character device each text goes out now, in one write.
  if (!hold_) HandOver();
}

void OutputSink::Put(char c) {
  if (size_ == block_.size()) HandOver();
  block_[size_++] = c;
}

void OutputSink::Copy(std::string_view bytes) {
  while (!bytes.empty()) {
    if (size_ == block_.size()) HandOver();
    const std::size_t n = std::min(bytes.size(), block_.size() - size_);
    std::memcpy(block_.data() + size_, bytes.data(), n);
    size_ += n;
    bytes.remove_prefix(n);
  }
}

}  // namespace shisoku
