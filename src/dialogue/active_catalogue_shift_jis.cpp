// shisoku writes the catalogue as it stands: Shift-JIS.
#include "dialogue/active_catalogue.hpp"

namespace shisoku {

const Message& ActiveMessage(MessageId id) { return CatalogueEntry(id); }

static constexpr auto kWritten = MakeWrittenForms<kCatalogue>();

constinit const std::array<std::string_view, kMessageCount>
    kActiveWrittenForms = kWritten.Views();

static constexpr auto kRuns = MakeMessageRuns<kCatalogue>();

static_assert(ResultPiecesFit(kRuns.Views()));

constinit const MessageRuns kActiveRuns = kRuns.Views();

}  // namespace shisoku
