// The whole dialogue over arbitrary standard input, with the host's output
// kind, line break, read size and write failure taken from the first byte.
// Checks the exit, the error stream, the line breaks, when output is written
// out, and that a run has no more cycles than its input has bytes.
//
// Input: byte 0 = host options (bit 0 character device, bit 1 CR LF, bits
// 2-4 all set: writes fail, bits 5-7 read size), then the standard input.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/fault_check.hpp"
#include "dialogue/output/active_catalogue.hpp"
#include "dialogue/output/output_sink.hpp"
#include "fuzz_check.hpp"
#include "support/catalogue_entry.hpp"
#include "support/memory_host.hpp"

namespace shisoku {
namespace {

using test::CatalogueEntry;

constexpr std::array<std::size_t, 8> kReadLimits = {
    static_cast<std::size_t>(-1), 1, 2, 3, 5, 64, 16383, 16385};

constexpr std::array<MessageId, 4> kPrompts = {
    MessageId::ChoicePrompt, MessageId::XPrompt, MessageId::YPrompt,
    MessageId::AnswerPrompt};

bool EndsWithPrompt(std::string_view output) {
  for (const MessageId id : kPrompts) {
    if (output.ends_with(CatalogueEntry(id).text)) return true;
  }
  return false;
}

bool IsFaultMessage(std::string_view error) {
  for (const FloatCondition c :
       {FloatCondition::Invalid, FloatCondition::ZeroDivide,
        FloatCondition::Overflow}) {
    if (error == FaultMessage(c)) return true;
  }
  return false;
}

// `cut`: the output may stop anywhere, between CR and LF too.
void CheckLineBreaks(std::string_view output, bool crlf, bool cut) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (!crlf) {
      FUZZ_CHECK(output[i] != '\r');
    } else if (output[i] == '\r') {
      FUZZ_CHECK(i + 1 < output.size() ? output[i + 1] == '\n' : cut);
    } else if (output[i] == '\n') {
      FUZZ_CHECK(i > 0 && output[i - 1] == '\r');
    }
  }
}

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

}  // namespace
}  // namespace shisoku

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace shisoku;
  if (size < 1) return 0;
  const unsigned flags = data[0];
  test::HostOptions options;
  options.output_is_character_device = (flags & 1) != 0;
  options.line_break_is_crlf = (flags & 2) != 0;
  options.output_fails = (flags & 0x1C) == 0x1C;  // rare: nothing to look at
  options.read_limit = kReadLimits[flags >> 5];
  const std::string_view input(reinterpret_cast<const char*>(data + 1),
                               size - 1);

  const test::RunResult result = test::RunProgram(input, options);
  const test::HostRecord& host = test::Host();
  const std::string_view output = result.output;

  FUZZ_CHECK(host.input_position <= input.size());
  if (options.output_fails) {
    // Nothing arrives, and the run ends with 1: by a fault, or at the normal
    // end with the line that says why.
    FUZZ_CHECK(output.empty());
    FUZZ_CHECK(result.status == 1);
    FUZZ_CHECK(IsFaultMessage(result.error) ||
               result.error ==
                   std::string("shisoku: cannot write standard output: "
                               "No space left on device") +
                       (options.line_break_is_crlf ? "\r\n" : "\n"));
    return 0;
  }

  FUZZ_CHECK(result.status == 0 || result.status == 1);
  if (result.status == 0) {
    FUZZ_CHECK(result.error.empty());
  } else {
    FUZZ_CHECK(IsFaultMessage(result.error));
  }
  // A fault drops what was held, and a held block ends wherever it is full.
  const bool cut = result.status == 1 && !options.output_is_character_device;
  CheckLineBreaks(output, options.line_break_is_crlf, cut);

  // Every read of input waits after a prompt: on a character device all of
  // the text before it has been written by then, otherwise only full blocks.
  for (const std::size_t written : host.output_size_at_read) {
    FUZZ_CHECK(written <= output.size());
    if (options.output_is_character_device) {
      FUZZ_CHECK(EndsWithPrompt(output.substr(0, written)));
    } else {
      FUZZ_CHECK(written % kOutputBlockSize == 0);
    }
  }
  if (result.status == 0) {
    // A normal end always follows a read.
    FUZZ_CHECK(EndsWithPrompt(output));
  } else if (options.output_is_character_device) {
    // A fault ends an operand read or the calculation after a blank line.
    FUZZ_CHECK(EndsWithPrompt(output) || output.ends_with('\n'));
  } else {
    FUZZ_CHECK(output.size() % kOutputBlockSize == 0);  // the held part is lost
  }

  // Every cycle after the first takes at least one byte of input.
  const std::size_t cycles =
      Count(output, CatalogueEntry(MessageId::ChoicePrompt).text);
  FUZZ_CHECK(cycles <= host.input_position + 1);
  return 0;
}
