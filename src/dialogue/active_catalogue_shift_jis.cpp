// shisoku writes the catalogue as it stands: Shift-JIS.
#include "dialogue/output/active_catalogue.hpp"

namespace shisoku {

constinit const TextLayout kActiveTexts = LayOutTexts(kCatalogue);

}  // namespace shisoku
