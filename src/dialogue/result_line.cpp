#include "dialogue/result_line.hpp"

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
    const std::size_t at = format.find(kPlaceholder);
    put(format.substr(0, at));
    line.size += RenderNumberInto(value, line.bytes.data() + line.size);
    format.remove_prefix(at + kPlaceholder.size());
  }
  put(format);
  return line;
}

}  // namespace shisoku
