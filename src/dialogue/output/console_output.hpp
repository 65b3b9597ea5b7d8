// How text reaches the console.
//
// Standard output is decided once, at start-up: on a character device every
// text goes out the moment it is written, so a prompt is on the screen
// before the program waits for input; otherwise output is held in blocks.
// A failed write is never reported and changes nothing else.
//
// Every text is written the same way: into the room the sink gives, then
// committed (output_sink.hpp).
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "dialogue/output/active_catalogue.hpp"
#include "dialogue/output/operation.hpp"
#include "dialogue/output/output_sink.hpp"
#include "dialogue/output/result_line.hpp"

namespace shisoku {

// Standard output: the one sink of the run.
extern OutputSink standard_output;

// Decides, once, whether standard output is held and how a line feed goes
// out there.
void StartOutputBuffering();

// The entry's text, and one line break after a Line entry: one text.
inline void WriteMessage(MessageId id) {
  const Message& m = kActiveTexts.messages[static_cast<std::size_t>(id)];
  char* const out = standard_output.Reserve();
  std::memcpy(out, m.text.data(), m.text.size());
  char* end = out + m.text.size();
  if (m.mode == WriteMode::Line) *end++ = '\n';
  standard_output.Commit(out, end);
}

// Each entry of `ids`, in order.
inline void WriteMessages(std::span<const MessageId> ids) {
  for (const MessageId id : ids) WriteMessage(id);
}

// The result line of these values, rendered by RenderResultLine straight
// into the room where it is written: one text.
inline void WriteResultLine(Operation operation, double x, double y, double z) {
  char* const out = standard_output.Reserve();
  const auto& pieces =
      kActiveTexts.results[static_cast<std::size_t>(operation) - 1];
  standard_output.Commit(out, RenderResultLine(pieces, x, y, z, out));
}

// One message to standard error, at once, in one piece, untranslated.
void WriteError(std::string_view bytes);

}  // namespace shisoku
