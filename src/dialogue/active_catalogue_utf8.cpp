// shisoku-utf8 writes the catalogue's UTF-8 form.
#include "dialogue/output/active_catalogue.hpp"
#include "dialogue/output/catalogue_utf8.hpp"

namespace shisoku {

static_assert(CutActiveTexts(kCatalogueUtf8).cut,
              "a result format without exactly three %.3f, or a text "
              "longer than the sink's room");

constinit const ActiveTexts kActiveTexts = CutActiveTexts(kCatalogueUtf8).texts;

}  // namespace shisoku
