// What the program's screens look like, as far as anyone outside the program needs to know:
// where things stand and which colours and glyphs mean what. The program draws with these names,
// and hosts take these facts from here, never as numbers of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/mouse_driver.h"
#include "platform/video_memory.h"

namespace magazin {

// The codes of the glyphs the program draws with, as the loaded glyph image shapes them.
namespace glyph {
inline constexpr std::uint8_t CloseLeft = 211;   // the close symbol's left half
inline constexpr std::uint8_t CloseRight = 173;  // and its right half
inline constexpr std::uint8_t UpperLeft = 218;
inline constexpr std::uint8_t UpperRight = 191;
inline constexpr std::uint8_t LowerLeft = 192;
inline constexpr std::uint8_t LowerRight = 217;
inline constexpr std::uint8_t Horizontal = 196;  // frame edges, and the menu's separator rows
inline constexpr std::uint8_t Vertical = 179;
inline constexpr std::uint8_t ArrowUp = 24;
inline constexpr std::uint8_t ArrowDown = 25;
inline constexpr std::uint8_t Pointer = 23;      // the mouse pointer
}  // namespace glyph

namespace look {

// Rows of the screen, counted from 1, from `first` to `last`.
struct RowSpan {
  int first;
  int last;
  constexpr bool Holds(int row) const { return row >= first && row <= last; }
};

// Row 1: the close symbol in columns 1 and 2, a blank, the issue title from column 4.
inline constexpr int CloseSymbolRow = 1;
inline constexpr int CloseSymbolFirstColumn = 1;
inline constexpr int CloseSymbolLastColumn = 2;
inline constexpr int TitleRow = 1;
inline constexpr int TitleColumn = 4;

constexpr bool OnCloseSymbol(int row, int column) {
  return row == CloseSymbolRow && column >= CloseSymbolFirstColumn && column <= CloseSymbolLastColumn;
}

// The menu's list window and the article's text both fill rows 3 to 27, inside the frame of
// rows 2 to 28; an article's lines start in column 3.
inline constexpr RowSpan ListRowSpan{3, 27};
inline constexpr RowSpan ArticleRowSpan{3, 27};
inline constexpr int ArticleColumn = 3;

// The viewer's frame runs round rows 2 to 28 across the full width. No frame of the menu does:
// the list's frame ends where the side panel's begins, or short of the screen's edges.
inline constexpr RowSpan ViewerFrameRows{2, 28};

// A left click on these rows pages the menu or the article up or down.
inline constexpr RowSpan PageUpRows{2, 11};
inline constexpr RowSpan PageDownRows{19, 28};

// The colour indices the program gives colours of its own, each showing DAC entry n (the
// palette registers are set to 0-15 in order).
namespace colour {
inline constexpr int Blue = 1;         // muted: the background of the list, the frames and the viewer
inline constexpr int GreyishBlue = 3;  // the title bar, the selected entry
inline constexpr int LightRose = 12;   // an entry whose article is missing
inline constexpr int Yellow = 13;      // the mouse pointer
inline constexpr int PaleYellow = 14;  // text
inline constexpr int White = 15;       // frames, the title bar's text
}  // namespace colour

// One DAC entry as the start-up sets it, in 6-bit components.
struct DacSetting {
  int index;
  std::uint8_t red, green, blue;
};
// In the order the start-up writes them.
inline constexpr std::array<DacSetting, 6> DacSettings{{
    {colour::Blue, 15, 15, 40},
    {colour::PaleYellow, 63, 63, 45},
    {colour::LightRose, 63, 45, 45},
    {colour::GreyishBlue, 30, 30, 40},
    {colour::White, 63, 63, 63},
    {colour::Yellow, 63, 63, 0},
}};
// The setting of one of those entries.
constexpr DacSetting DacSettingOf(int index) {
  for (const DacSetting& setting : DacSettings) {
    if (setting.index == index) return setting;
  }
  return {index, 0, 0, 0};
}

constexpr std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(16 * background + foreground);
}
constexpr std::uint16_t CellWord(std::uint8_t code, std::uint8_t attribute) {
  return static_cast<std::uint16_t>(attribute << 8 | code);
}

// In the menu's list: entries are pale yellow on blue, the selected entry's background and the
// foreground of an entry whose article is missing differ. Where colours cannot be shown, these
// two are what must still be told apart.
inline constexpr int EntryForeground = colour::PaleYellow;
inline constexpr int EntryBackground = colour::Blue;
inline constexpr int SelectedBackground = colour::GreyishBlue;
inline constexpr int MissingForeground = colour::LightRose;

inline constexpr std::uint8_t TextAttribute = Attribute(colour::PaleYellow, colour::Blue);      // 30
inline constexpr std::uint8_t SeparatorAttribute = TextAttribute;
inline constexpr std::uint8_t FrameAttribute = Attribute(colour::White, colour::Blue);          // 31
inline constexpr std::uint8_t TitleBarAttribute = Attribute(colour::White, colour::GreyishBlue);  // 63

// The start-up fills the screen with blanks; the viewer clears its window to character 0.
inline constexpr std::uint16_t BlankCell = CellWord(' ', TextAttribute);  // 1E20h
inline constexpr std::uint16_t ClearedCell = CellWord(0, TextAttribute);  // 1E00h

// The viewer's search asks for its word on the bottom row of the viewer's frame, between the
// corners, in the title bar's colours, and shows its notes there too. A word found is marked in
// the colours of the menu's selected entry, which a host without colours shows as it shows the
// selection.
inline constexpr int SearchPromptRow = ViewerFrameRows.last;
inline constexpr int SearchPromptFirstColumn = 2;
inline constexpr int SearchPromptLastColumn = ScreenColumns - 1;
inline constexpr std::uint8_t SearchPromptAttribute = TitleBarAttribute;
inline constexpr std::uint8_t SearchMarkAttribute = Attribute(EntryForeground, SelectedBackground);  // 62

// Whether the search's prompt or one of its notes stands on the viewer's bottom row: every cell
// between the frame's corners has the prompt's colours.
inline bool ShowsSearchPrompt(const VideoMemory& video) {
  const int row = SearchPromptRow;
  if (video.ReadByte(CellOffset(row, 1)) != glyph::LowerLeft) return false;
  if (video.ReadByte(CellOffset(row, ScreenColumns)) != glyph::LowerRight) return false;
  for (int column = SearchPromptFirstColumn; column <= SearchPromptLastColumn; ++column) {
    if (video.ReadByte(CellOffset(row, column) + 1) != SearchPromptAttribute) return false;
  }
  return true;
}

// Whether the screen is the viewer's: the bottom edge of its frame runs unbroken from corner to
// corner, which no screen of the menu has, or holds the search's prompt between them.
inline bool ShowsViewer(const VideoMemory& video) {
  if (ShowsSearchPrompt(video)) return true;
  const int row = ViewerFrameRows.last;
  if (video.ReadByte(CellOffset(row, 1)) != glyph::LowerLeft) return false;
  if (video.ReadByte(CellOffset(row, ScreenColumns)) != glyph::LowerRight) return false;
  for (int column = 2; column < ScreenColumns; ++column) {
    if (video.ReadByte(CellOffset(row, column)) != glyph::Horizontal) return false;
  }
  return true;
}

// The help screen (F1, `?`) covers rows 2 to 28 as the viewer does, in a full-width frame with
// its title in the top edge and its closing note in the bottom edge. Its text stands in rows 3 to
// 21, so that a window of 20 rows from row 2 holds all of it; it has no cell of the selection's
// colours.
inline constexpr RowSpan HelpFrameRows = ViewerFrameRows;
inline constexpr RowSpan HelpTextRows{3, 21};
inline constexpr std::string_view HelpTitle = " Hilfe (F1, ?) ";
inline constexpr std::string_view HelpNote = " Weiter mit einer Taste oder einem Klick ";
// Both stand in the middle of their edge, as a centred text does.
inline constexpr int HelpTitleColumn = (ScreenColumns - static_cast<int>(HelpTitle.size())) / 2;
inline constexpr int HelpNoteColumn = (ScreenColumns - static_cast<int>(HelpNote.size())) / 2;

// Whether the help is shown: its title and its note stand in the frame's edges.
inline bool ShowsHelp(const VideoMemory& video) {
  auto holds = [&video](int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int at = column + static_cast<int>(i);
      if (video.ReadByte(CellOffset(row, at)) != static_cast<std::uint8_t>(text[i])) return false;
    }
    return true;
  };
  return video.ReadByte(CellOffset(HelpFrameRows.last, 1)) == glyph::LowerLeft &&
         holds(HelpFrameRows.first, HelpTitleColumn, HelpTitle) && holds(HelpFrameRows.last, HelpNoteColumn, HelpNote);
}

// The row of the menu's selected entry: the list row whose cells have the selection's
// background (no other cell of the list rows has it); 0 when none has.
inline int SelectedRow(const VideoMemory& video) {
  for (int row = ListRowSpan.first; row <= ListRowSpan.last; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      if ((video.ReadByte(CellOffset(row, column) + 1) >> 4 & 7) == SelectedBackground) return row;
    }
  }
  return 0;
}

// The software text pointer: the cell under it keeps its background (bits 4-6) and shows the
// pointer glyph in yellow.
inline constexpr std::uint16_t PointerScreenMask = 0x7000;
inline constexpr std::uint16_t PointerCursorMask = CellWord(glyph::Pointer, colour::Yellow);

// Where the mouse pointer stands once the program has set the driver up: row 3, column 1. The
// program sets it in driver units that are not a cell's corner, (7, 20), as the original does.
inline constexpr int PointerStartRow = 3;
inline constexpr int PointerStartColumn = 1;
inline constexpr int PointerStartX = 7;
inline constexpr int PointerStartY = 20;
static_assert(PointerStartX / DriverUnitsPerCell + 1 == PointerStartColumn);
static_assert(PointerStartY / DriverUnitsPerCell + 1 == PointerStartRow);

}  // namespace look
}  // namespace magazin
