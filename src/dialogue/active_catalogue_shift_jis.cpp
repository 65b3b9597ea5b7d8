// shisoku writes the catalogue as it stands: Shift-JIS.
#include "dialogue/catalogue.hpp"

namespace shisoku {

const Message& ActiveMessage(MessageId id) { return CatalogueEntry(id); }

static constexpr auto kWritten = MakeWrittenForms<kCatalogue>();

std::string_view ActiveWrittenForm(MessageId id) { return kWritten[id]; }

}  // namespace shisoku
