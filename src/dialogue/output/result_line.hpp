// The result line: a result format cut at its placeholders while the texts
// are laid out, and filled in with the three numbers while the program runs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "dialogue/output/operation.hpp"
#include "dialogue/output/render_number.hpp"
#include "dialogue/output/text_layout.hpp"

namespace shisoku {

// The result formats hold three "%.3f" placeholders: X, Y and Z, in order.
inline constexpr std::string_view kPlaceholder = "%.3f";

// The most the three numbers of a result line take.
inline constexpr std::size_t kResultNumbersSize = 3 * kMaxRenderedNumber;

// Where the next "%.3f" stands in `format`. Written out rather than
// string_view::find, which GCC cannot evaluate at compile time when the
// undefined-behaviour sanitizer is on (it compares a pointer with null).
constexpr std::size_t FindPlaceholder(std::string_view format) {
  for (std::size_t at = 0; at + kPlaceholder.size() <= format.size(); ++at) {
    // A view made in place, not substr: substr checks its bounds and can
    // throw, which pulls the C library's error output into the page.
    if (std::string_view(format.data() + at, kPlaceholder.size()) ==
        kPlaceholder) {
      return at;
    }
  }
  return std::string_view::npos;
}

// `format` cut at its placeholders: before X, before Y, before Z and after
// Z. False unless it holds exactly three.
constexpr bool CutResultFormat(std::string_view format,
                               std::array<std::string_view, 4>& pieces) {
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const std::size_t at = FindPlaceholder(format);
    const bool last = p + 1 == pieces.size();
    if ((at == format.npos) != last) return false;
    const std::size_t cut = last ? format.size() : at;
    pieces[p] = format.substr(0, cut);
    format.remove_prefix(last ? cut : cut + kPlaceholder.size());
  }
  return true;
}

// Writes at `out` the format of `operation`, as `texts` laid it out, with
// its placeholders replaced, left to right, by RenderNumber of x, y and z;
// returns the end. `out` has the sink's room, which LayOutTexts makes sure
// is enough. Inline, with the renderings, on the path of every result.
inline char* RenderResultLine(const TextLayout& texts, Operation operation,
                              double x, double y, double z, char* out) {
  const auto& pieces = texts.results[static_cast<std::size_t>(operation) - 1];
  out = texts.Copy(pieces[0], out);
  out += RenderNumberInto(x, out);
  out = texts.Copy(pieces[1], out);
  out += RenderNumberInto(y, out);
  out = texts.Copy(pieces[2], out);
  out += RenderNumberInto(z, out);
  return texts.Copy(pieces[3], out);
}

}  // namespace shisoku
