// The result line: a result format with its placeholders filled in.
#pragma once

#include <cstddef>

#include "dialogue/output/active_catalogue.hpp"
#include "dialogue/output/operation.hpp"
#include "dialogue/output/render_number.hpp"

namespace shisoku {

// Writes at `out` the format of `operation` with its "%.3f" placeholders
// replaced, left to right, by RenderNumber of x, y and z, every other byte
// copied unchanged; returns the end. `out` has the sink's room, kWriteRoom
// bytes, which the layout of the texts makes sure is enough. Inline, with
// the renderings, on the path of every result.
inline char* RenderResultLine(Operation operation, double x, double y, double z,
                              char* out) {
  const auto& pieces =
      kActiveTexts.results[static_cast<std::size_t>(operation) - 1];
  out = kActiveTexts.Copy(pieces[0], out);
  out += RenderNumberInto(x, out);
  out = kActiveTexts.Copy(pieces[1], out);
  out += RenderNumberInto(y, out);
  out = kActiveTexts.Copy(pieces[2], out);
  out += RenderNumberInto(z, out);
  return kActiveTexts.Copy(pieces[3], out);
}

}  // namespace shisoku
