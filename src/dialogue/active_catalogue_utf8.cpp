// shisoku-utf8 writes the catalogue's UTF-8 form.
#include <cstddef>
#include <tuple>

#include "dialogue/active_catalogue.hpp"
#include "dialogue/catalogue_utf8.hpp"
#include "dialogue/result_line.hpp"

namespace shisoku {

// UTF-8 spends three bytes where Shift-JIS spends two: the result formats
// must still fit the result line.
static_assert([] {
  for (const MessageId id :
       {MessageId::ResultAdd, MessageId::ResultSubtract,
        MessageId::ResultMultiply, MessageId::ResultDivide}) {
    const std::size_t fixed =
        Utf8CatalogueEntry(id).text.size() - 3 * kPlaceholder.size();
    if (fixed + 3 * kMaxRenderedNumber >
        std::tuple_size_v<decltype(ResultLine::bytes)>) {
      return false;
    }
  }
  return true;
}());

const Message& ActiveMessage(MessageId id) { return Utf8CatalogueEntry(id); }

static constexpr auto kWritten = MakeWrittenForms<kCatalogueUtf8>();

constinit const std::array<std::string_view, kMessageCount>
    kActiveWrittenForms = kWritten.Views();

static constexpr auto kRuns = MakeMessageRuns<kCatalogueUtf8>();

static_assert(ResultPiecesFit(kRuns.Views()));

constinit const MessageRuns kActiveRuns = kRuns.Views();

}  // namespace shisoku
