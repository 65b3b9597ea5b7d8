/*
 * Fills an operation's result format with three numbers, either by searching the format for
 * placeholders or from pieces already cut around them. Both ways render each number in place and
 * advance by the returned length. Neither appends a terminator.
 */
#include "dialogue/result_line.hpp"

#include <cstring>

#include "dialogue/active_catalogue.hpp"

namespace shisoku {

ResultLine RenderResultLine(Operation operation, double x, double y, double z) {
  const std::array<double, 3> values = {x, y, z};
  std::string_view format =
      ActiveMessage(TextsOf(operation).result_format).text;
  ResultLine line;
  auto put = [&line](std::string_view bytes) {
    bytes.copy(line.bytes.data() + line.size, bytes.size());
    line.size += bytes.size();
  };
  for (const double value : values) {
    const std::size_t at = FindPlaceholder(format);
    put(format.substr(0, at));
    line.size += RenderNumberInto(value, line.bytes.data() + line.size);
    // Drops the placeholder too, so the next search finds the following one.
    format.remove_prefix(at + kPlaceholder.size());
  }
  put(format);
  return line;
}

namespace {

// Copies `piece`, which may be read `kReadable` bytes from its start, in one
// fixed-size move.
template <std::size_t kReadable>
char* PutPiece(std::string_view piece, char* out) {
  // Moves kReadable bytes whatever the piece's length, so `out` needs that much room; the next
  // write begins at the piece's true end, over the surplus.
  std::memcpy(out, piece.data(), kReadable);
  return out + piece.size();
}

}  // namespace

char* PutResultRun(const ResultPieces& pieces, double x, double y, double z,
                   char* out) {
  out = PutPiece<kShortPiece>(pieces.before_x, out);
  out += RenderNumberInto(x, out);
  out = PutPiece<kShortPiece>(pieces.before_y, out);
  out += RenderNumberInto(y, out);
  out = PutPiece<kShortPiece>(pieces.before_z, out);
  out += RenderNumberInto(z, out);
  return PutPiece<kRunPadding>(pieces.after_z, out);
}

}  // namespace shisoku
