#include "dialogue/console_output.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "platform/host.hpp"

namespace shisoku {
namespace {

// The one output sink. Every text is collected here, line feeds translated
// to the host's line break, and handed over either at the end of each text
// (a character device) or when the block is full.
class OutputSink {
 public:
  void Start() {
    size_ = 0;
    hold_ = !host::StandardOutputIsCharacterDevice();
    crlf_ = host::LineBreakIsCrLf();
  }

  void Append(std::string_view bytes) {
    // The usual case, kept short enough to inline: no translation, and room
    // in the block.
    if (!crlf_ && bytes.size() <= block_.size() - size_) {
      std::memcpy(block_.data() + size_, bytes.data(), bytes.size());
      size_ += bytes.size();
      return;
    }
    AppendTranslated(bytes);
  }

  void AppendLineFeed() {
    if (crlf_) Put('\r');
    Put('\n');
  }

  // Ends one text: on a character device it goes out now, in one write.
  void EndText() {
    if (!hold_) HandOver();
  }

  void HandOver() {
    if (size_ > 0) host::WriteStandardOutput(block_.data(), size_);
    size_ = 0;  // delivered or lost: a failed write is not retried
  }

 private:
  void AppendTranslated(std::string_view bytes) {
    while (!bytes.empty()) {
      // Copy up to the next line feed, or everything on a host that writes
      // a line feed as it is.
      std::size_t run = crlf_ ? bytes.find('\n') : bytes.npos;
      if (run == 0) {
        AppendLineFeed();
        bytes.remove_prefix(1);
        continue;
      }
      run = std::min(run, bytes.size());
      Copy(bytes.substr(0, run));
      bytes.remove_prefix(run);
    }
  }

  void Put(char c) {
    if (size_ == block_.size()) HandOver();
    block_[size_++] = c;
  }

  void Copy(std::string_view bytes) {
    while (!bytes.empty()) {
      if (size_ == block_.size()) HandOver();
      const std::size_t n = std::min(bytes.size(), block_.size() - size_);
      std::memcpy(block_.data() + size_, bytes.data(), n);
      size_ += n;
      bytes.remove_prefix(n);
    }
  }

  // Large enough that a batch run makes few writes, small enough to keep
  // the resident size tiny.
  std::array<char, 16 * 1024> block_;
  std::size_t size_ = 0;
  bool hold_ = true;
  bool crlf_ = false;
};

OutputSink sink;

}  // namespace

void StartConsoleOutput() {
  sink.Start();
  host::CatchInterrupt();
}

void WriteMessage(MessageId id) {
  sink.Append(ActiveWrittenForm(id));
  sink.EndText();
}

void WriteOutput(std::string_view bytes) {
  sink.Append(bytes);
  sink.EndText();
}

void WriteError(std::string_view bytes) {
  host::WriteStandardError(bytes.data(), bytes.size());
}

void EndNormally(int status) {
  sink.HandOver();
  host::ExitProcess(status);
}

void EndAbruptly(int status) { host::ExitProcess(status); }

}  // namespace shisoku
