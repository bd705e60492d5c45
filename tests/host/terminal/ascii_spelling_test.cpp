// Umlauts and ß on an ASCII terminal as two letters, the column taken from blanks after them.
#include "host/terminal/ascii_spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace magazin {
namespace {

// Row 0 from code page 437 bytes, the rest of the row blank; attribute 0x1E, but 0x3E from
// column `other_from` on.
ScreenFrame RowFrame(const std::string& codes, int other_from = ScreenColumns) {
  ScreenFrame frame;
  for (int column = 0; column < ScreenColumns; ++column) {
    FrameCell& cell = frame.At(0, column);
    cell.code = column < static_cast<int>(codes.size()) ? static_cast<std::uint8_t>(codes[static_cast<std::size_t>(column)]) : ' ';
    cell.attribute = column < other_from ? 0x1E : 0x3E;
  }
  return frame;
}

std::string Row(const ScreenFrame& frame) {
  std::string text;
  for (int column = 0; column < ScreenColumns; ++column) text += static_cast<char>(frame.At(0, column).code);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(AsciiSpellingTest, UmlautsTakeTheirSecondLetterFromTheBlanksAfterThem) {
  const std::string vertical = "\xB3";
  struct Case {
    std::string row, spelled;
    int other_from = ScreenColumns;
  };
  const std::vector<Case> cases = {
      {"Das Diskmagazin f\x81r T\x81" "ftler    " + vertical, "Das Diskmagazin fuer Tueftler  " + vertical},
      // A single blank between words stays; the run after them pays for both.
      {"M\x81he \x84 \x94 \xE1     " + vertical, "Muehe ae oe ss " + vertical},
      {"\x8E\x99\x9A    " + vertical, "AeOeUe " + vertical},
      // No run of blanks before the frame piece: the row as it was.
      {"f\x81r " + vertical + "        ", "f\x81r " + vertical},
      // Two blanks of different attributes are no run.
      {"f\x81r " + std::string(" ") + vertical, "f\x81r  " + vertical, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ScreenFrame frame = RowFrame(c.row, c.other_from);
    const ScreenFrame before = frame;
    SpellOutForAscii(frame);
    EXPECT_EQ(Row(frame), c.spelled);
    // The second letter takes the umlaut's attribute; what moves keeps its own.
    if (Row(frame) != Row(before)) {
      EXPECT_EQ(frame.At(0, 2).attribute, before.At(0, 1).attribute);
    }
  }
  // A row of text to its end with one blank in the last column gives that blank.
  std::string full(ScreenColumns - 1, 'x');
  full[10] = '\x81';
  ScreenFrame frame = RowFrame(full + " ");
  SpellOutForAscii(frame);
  EXPECT_EQ(Row(frame), std::string(10, 'x') + "ue" + std::string(ScreenColumns - 12, 'x'));
}

}  // namespace
}  // namespace magazin
