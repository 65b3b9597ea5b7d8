// How text reaches the console.
//
// Standard output is decided once, at start-up: on a character device every
// text goes out the moment it is written, so a prompt is on the screen
// before the program waits for input; otherwise output is held in blocks.
// A failed write is never reported and changes nothing else.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "dialogue/active_catalogue.hpp"
#include "dialogue/output_sink.hpp"

namespace shisoku {

// Standard output: the one sink of the run.
extern OutputSink standard_output;

// Decides, once, whether standard output is held and how a line feed goes
// out there.
void StartOutputBuffering();

// The entry's text, and one line break after a Line entry.
inline void WriteMessage(MessageId id) {
  standard_output.WritePadded<kWrittenFormPadding>(
      kActiveWrittenForms[static_cast<std::size_t>(id)]);
}

// The messages `ids`, in order, whose written forms laid end to end are
// `run`: held output takes the run in one copy, a character device gets
// each message as its own write.
inline void WriteRun(std::string_view run, std::span<const MessageId> ids) {
  if (standard_output.CopiesAsIs()) [[likely]] {
    standard_output.Write(run);
    return;
  }
  for (const MessageId id : ids) WriteMessage(id);
}

// Any byte string for standard output (the rendered result line).
inline void WriteOutput(std::string_view bytes) {
  standard_output.Write(bytes);
}

// One message to standard error, at once, in one piece, untranslated.
void WriteError(std::string_view bytes);

}  // namespace shisoku
