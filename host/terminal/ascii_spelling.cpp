// German's own letters on an ASCII terminal spelled as German writes them without.
#include "host/terminal/ascii_spelling.h"

#include <array>
#include <string_view>

#include "program/core/look.h"
#include "program/display/stand_ins.h"

namespace magazin {

namespace {

// The two letters of a code page 437 umlaut or ß; empty for any other code.
std::string_view Spelling(std::uint8_t code) {
  switch (code) {
    case 0x84: return "ae";
    case 0x94: return "oe";
    case 0x81: return "ue";
    case 0x8E: return "Ae";
    case 0x99: return "Oe";
    case 0x9A: return "Ue";
    case 0xE1: return "ss";
    default: return {};
  }
}

bool Blank(const FrameCell& cell) { return AsciiStandIn(cell.code) == " "; }

// Frame pieces, blocks and the symbols at the rows' ends stay where they are; text, and the
// pointer over it, may move.
bool Fixed(const FrameCell& cell) {
  if (cell.code == glyph::Pointer) return false;
  return cell.code < 0x20 || (cell.code >= 0xB0 && cell.code <= 0xDF) || cell.code == glyph::CloseRight;
}

void SpellRow(FrameCell* row) {
  bool any = false;
  for (int column = 0; column < ScreenColumns; ++column) any = any || !Spelling(row[column].code).empty();
  if (!any) return;
  std::array<FrameCell, ScreenColumns> spelled{};
  int written = 0, owed = 0;
  for (int column = 0; column < ScreenColumns; ++column) {
    const FrameCell& cell = row[column];
    if (owed > 0 && Blank(cell) &&
        (column == ScreenColumns - 1 || (Blank(row[column + 1]) && row[column + 1].attribute == cell.attribute))) {
      --owed;  // the blank given up for a second letter
      continue;
    }
    if (owed > 0 && Fixed(cell)) return;
    if (written >= ScreenColumns) return;
    const std::string_view letters = Spelling(cell.code);
    if (letters.empty()) {
      spelled[static_cast<std::size_t>(written++)] = cell;
      continue;
    }
    if (written + 2 > ScreenColumns) return;
    spelled[static_cast<std::size_t>(written++)] = {static_cast<std::uint8_t>(letters[0]), cell.attribute};
    spelled[static_cast<std::size_t>(written++)] = {static_cast<std::uint8_t>(letters[1]), cell.attribute};
    ++owed;
  }
  if (owed > 0 || written != ScreenColumns) return;
  for (int column = 0; column < ScreenColumns; ++column) row[column] = spelled[static_cast<std::size_t>(column)];
}

}  // namespace

void SpellOutForAscii(ScreenFrame& frame) {
  for (int row = 0; row < ScreenRows; ++row) SpellRow(&frame.At(row, 0));
}

}  // namespace magazin
