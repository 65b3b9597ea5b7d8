#include "dialogue/output/result_line.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "cases/render_cases.hpp"
#include "dialogue/output/active_catalogue.hpp"
#include "dialogue/output/output_sink.hpp"

namespace shisoku {
namespace {

// The bytes around the renderings, from the golden catalogue: "の答えは"
// after Y and "です" and a line feed after Z.
const std::string kIs = "\x82\xCC\x93\x9A\x82\xA6\x82\xCD";
const std::string kEnd = "\x82\xC5\x82\xB7\n";

TEST(ResultLine, RenderingsInTheFormat) {
  const std::string largest =
      "-179769313486232" + std::string(294, '0') + ".000";
  const struct {
    Operation operation;
    double x, y, z;
    std::string line;
  } kLines[] = {
      {Operation::Add, 2, 3, 5, "2.000+3.000" + kIs + "5.000" + kEnd},
      {Operation::Subtract, 10, 2.5, 7.5,
       "10.000-2.500" + kIs + "7.500" + kEnd},
      {Operation::Multiply, -1, 0, -0.0, "-1.000*0.000" + kIs + "0.000" + kEnd},
      {Operation::Divide, 1, 16, 0.0625, "1.000/16.000" + kIs + "0.063" + kEnd},
      // The longest line there can be: three of the longest renderings.
      {Operation::Divide, -test::kLargestDouble, -test::kLargestDouble,
       -test::kLargestDouble, largest + "/" + largest + kIs + largest + kEnd},
  };
  for (const auto& c : kLines) {
    SCOPED_TRACE(static_cast<int>(c.operation));
    // Written in the sink's room, and nothing past it.
    std::array<char, kWriteRoom + 16> room;
    room.fill('#');
    char* const end =
        RenderResultLine(kActiveTexts, c.operation, c.x, c.y, c.z, room.data());
    EXPECT_EQ(
        std::string(room.data(), static_cast<std::size_t>(end - room.data())),
        c.line);
    EXPECT_EQ(std::string(room.data() + kWriteRoom, 16), std::string(16, '#'));
  }
}

// The layout refuses a format without exactly three placeholders.
TEST(ResultLine, CutAtExactlyThreePlaceholders) {
  using Pieces = std::array<std::string_view, 4>;
  Pieces pieces;
  EXPECT_TRUE(CutResultFormat("a%.3fb%.3f%.3fc\n", pieces));
  EXPECT_EQ(pieces, (Pieces{"a", "b", "", "c\n"}));
  EXPECT_TRUE(CutResultFormat("%.3f%.3f%.3f", pieces));
  EXPECT_EQ(pieces, (Pieces{"", "", "", ""}));
  for (const std::string_view wrong :
       {"", "%.3f%.3f", "%.3f%.3f%.3f%.3f", "%.3%.3f%.3f", "%.3f %.3f %3f"}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(CutResultFormat(wrong, pieces));
  }
}

}  // namespace
}  // namespace shisoku
