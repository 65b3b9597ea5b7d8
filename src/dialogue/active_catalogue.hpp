// The texts this program writes, and their written forms.
#pragma once

#include <array>
#include <string_view>

#include "dialogue/catalogue.hpp"
#include "dialogue/message_runs.hpp"
#include "dialogue/written_forms.hpp"

namespace shisoku {

// The texts this program writes: kCatalogue in shisoku, its UTF-8 form in
// shisoku-utf8. Each program links exactly one of active_catalogue_*.cpp.
const Message& ActiveMessage(MessageId id);

// The bytes WriteMessage puts out for each id, from the same texts; each
// may be read kWrittenFormPadding bytes from its start.
extern const std::array<std::string_view, kMessageCount> kActiveWrittenForms;

// The same texts as whole runs between two reads (message_runs.hpp).
extern const MessageRuns kActiveRuns;

}  // namespace shisoku
