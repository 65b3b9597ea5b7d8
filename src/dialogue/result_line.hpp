// The result line: a result format with its placeholders filled in.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "dialogue/message_runs.hpp"
#include "dialogue/operation.hpp"
#include "dialogue/render_number.hpp"

namespace shisoku {

struct ResultLine {
  // The longest format, less its three placeholders, plus three of the
  // longest renderings.
  std::array<char, 32 + 3 * kMaxRenderedNumber> bytes;
  std::size_t size = 0;

  std::string_view view() const { return {bytes.data(), size}; }
};

// The format of `operation` with its "%.3f" placeholders replaced, left to
// right, by RenderNumber of x, y and z; every other byte copied unchanged.
ResultLine RenderResultLine(Operation operation, double x, double y, double z);

// Room PutResultRun needs: every piece is written as a fixed-size move.
inline constexpr std::size_t kResultRunRoom =
    3 * kShortPiece + kRunPadding + 3 * kMaxRenderedNumber;

// Writes the pieces around x, y and z rendered, as they stand between the
// read of Y and the continue read, at `out`, which has kResultRunRoom
// bytes; returns the end of what was written.
char* PutResultRun(const ResultPieces& pieces, double x, double y, double z,
                   char* out);

}  // namespace shisoku
