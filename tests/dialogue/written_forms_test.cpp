#include "dialogue/written_forms.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cases/golden_catalogue.hpp"
#include "dialogue/active_catalogue.hpp"
#include "dialogue/catalogue_utf8.hpp"

namespace shisoku {
namespace {

// What WriteMessage puts out in shisoku: the golden bytes, and a line feed
// after a Line text.
TEST(WrittenForms, ActiveFormsAreTheGoldenTexts) {
  for (const test::GoldenEntry& golden : test::kGolden) {
    SCOPED_TRACE(golden.name);
    const std::string expected = test::FromHex(golden.hex) +
                                 (golden.mode == WriteMode::Line ? "\n" : "");
    EXPECT_EQ(kActiveWrittenForms[static_cast<std::size_t>(golden.id)],
              expected);
  }
}

// Each form in place, and readable kWrittenFormPadding bytes from its
// start, the last one included.
template <const Catalogue& kTexts>
void ExpectLaidOut() {
  static constexpr auto kForms = MakeWrittenForms<kTexts>();
  for (std::size_t i = 0; i < kMessageCount; ++i) {
    SCOPED_TRACE(i);
    const auto id = static_cast<MessageId>(i);
    const Message& m = kTexts[i];
    EXPECT_EQ(kForms[id],
              std::string(m.text) + (m.mode == WriteMode::Line ? "\n" : ""));
    EXPECT_GE(kForms.bytes.size() - kForms.starts[i], kWrittenFormPadding);
  }
}

TEST(WrittenForms, ShiftJisLayout) { ExpectLaidOut<kCatalogue>(); }

TEST(WrittenForms, Utf8Layout) { ExpectLaidOut<kCatalogueUtf8>(); }

}  // namespace
}  // namespace shisoku
