// shisoku writes the catalogue as it stands: Shift-JIS.
#include "dialogue/catalogue.hpp"

namespace shisoku {

const Message& ActiveMessage(MessageId id) { return CatalogueEntry(id); }

}  // namespace shisoku
