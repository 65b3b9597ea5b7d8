// The texts this program writes.
#pragma once

#include "dialogue/output/text_layout.hpp"

namespace shisoku {

// The texts this program writes, as the dialogue writes them: kCatalogue in
// shisoku, its UTF-8 form in shisoku-utf8, laid out for the dialogue's runs
// (dialogue/dialogue_runs.hpp). Each program links exactly one of
// dialogue/active_catalogue_*.cpp.
extern const TextLayout kActiveTexts;

}  // namespace shisoku
