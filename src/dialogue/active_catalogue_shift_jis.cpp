// shisoku writes the catalogue as it stands: Shift-JIS.
#include "dialogue/dialogue_runs.hpp"
#include "dialogue/output/active_catalogue.hpp"

namespace shisoku {

constinit const TextLayout kActiveTexts = LayOutDialogueTexts<kCatalogue>();

}  // namespace shisoku
