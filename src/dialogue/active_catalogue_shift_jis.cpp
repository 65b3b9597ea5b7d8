// shisoku writes the catalogue as it stands: Shift-JIS.
#include "dialogue/output/active_catalogue.hpp"

namespace shisoku {

static_assert(CutActiveTexts(kCatalogue).cut,
              "a result format without exactly three %.3f, or a text "
              "longer than the sink's room");

constinit const ActiveTexts kActiveTexts = CutActiveTexts(kCatalogue).texts;

}  // namespace shisoku
