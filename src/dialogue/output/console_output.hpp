// How text reaches the console.
//
// Standard output is decided once, at start-up: on a character device every
// text goes out the moment it is written, so a prompt is on the screen
// before the program waits for input; otherwise output is held in blocks.
// A failed write changes nothing while the run goes on; the sink keeps it
// for the normal end to report (process_end.hpp).
//
// Every text is written the same way: into the room the sink gives, then
// committed (output_sink.hpp).
#pragma once

#include <cstddef>
#include <string_view>

#include "dialogue/output/active_catalogue.hpp"
#include "dialogue/output/operation.hpp"
#include "dialogue/output/output_sink.hpp"
#include "dialogue/output/result_line.hpp"
#include "dialogue/output/text_layout.hpp"

namespace shisoku {

// Standard output: the one sink of the run.
extern OutputSink standard_output;

// Decides, once, whether standard output is held and how a line feed goes
// out there.
void StartOutputBuffering();

// The texts of `run` (kActiveTexts), in order.
inline void WriteRun(const LaidOutRun& run) {
  char* const out = standard_output.Reserve();
  standard_output.Commit(out, kActiveTexts.Copy(run.bytes, out), run.texts);
}

// The entry's text, and one line break after a Line entry.
inline void WriteMessage(MessageId id) {
  WriteRun(kActiveTexts.messages[static_cast<std::size_t>(id)]);
}

// The result line of these values, rendered by RenderResultLine straight
// into the room where it is written, then the texts of `then`: one copy
// and one commit for all that goes out before the next read.
inline void WriteOutput(Operation operation, double x, double y, double z,
                        const LaidOutRun& then) {
  char* const out = standard_output.Reserve();
  char* const line_end =
      RenderResultLine(kActiveTexts, operation, x, y, z, out);
  standard_output.Commit(out, kActiveTexts.Copy(then.bytes, line_end),
                         then.texts);
}

// One message to standard error, at once, in one piece, untranslated.
void WriteError(std::string_view bytes);

}  // namespace shisoku
