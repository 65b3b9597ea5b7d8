// shisoku-utf8 writes the catalogue's UTF-8 form.
#include "dialogue/dialogue_runs.hpp"
#include "dialogue/output/active_catalogue.hpp"
#include "dialogue/output/catalogue_utf8.hpp"

namespace shisoku {

constinit const TextLayout kActiveTexts = LayOutDialogueTexts<kCatalogueUtf8>();

}  // namespace shisoku
