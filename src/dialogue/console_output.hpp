// How text reaches the console, and the two ways the process ends.
//
// Standard output is decided once, at start-up: on a character device every
// text goes out the moment it is written, so a prompt is on the screen
// before the program waits for input; otherwise output is held in blocks.
// A failed write is never reported and changes nothing else.
#pragma once

#include <cstddef>
#include <string_view>

#include "dialogue/catalogue.hpp"
#include "dialogue/output_sink.hpp"

namespace shisoku {

// Decides how standard output is held and catches the keyboard interrupt.
// Called once, before the first text.
void StartConsoleOutput();

// The entry's text, and one line break after a Line entry.
inline void WriteMessage(MessageId id) {
  standard_output.WritePadded<kWrittenFormPadding>(
      kActiveWrittenForms[static_cast<std::size_t>(id)]);
}

// Any byte string for standard output (the rendered result line).
inline void WriteOutput(std::string_view bytes) {
  standard_output.Write(bytes);
}

// One message to standard error, at once, in one piece, untranslated.
void WriteError(std::string_view bytes);

// Hands over everything still held, then ends with `status`.
[[noreturn]] void EndNormally(int status);

// Ends at once with `status`; whatever is still held is lost.
[[noreturn]] void EndAbruptly(int status);

}  // namespace shisoku
