// The help screen: the keys and the mouse, those of the menu and the article and the ones added
// to them, over the whole screen but its title bar until a key or a click comes.
#include "program/viewer/help_screen.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "program/core/look.h"
#include "program/core/program_state.h"
#include "program/display/stand_ins.h"
#include "program/mouse/mouse.h"
#include "program/screen/cells.h"
#include "program/screen/frame.h"

namespace magazin {

namespace {

// The text written with the stand-ins of the program's glyphs (as --text shows them), so that
// the source reads as the screen does.
struct HelpLine {
  int row;
  int column;
  std::string_view key;  // in white
  std::string_view what;  // in the text's pale yellow, from the column after the key's field
};
struct HelpHeading {
  int row;
  int column;
  int width;  // the heading is ruled out to this width
  std::string_view title;
};

// Two blocks side by side for the keys of the menu and the article, then the width of the text
// for the mouse and the additions.
constexpr int LeftColumn = 3, RightColumn = 42, BlockWidth = 37, KeyField = 17;
constexpr int WideWidth = 76, WideKeyField = 23;

constexpr HelpHeading Headings[] = {
    {3, LeftColumn, BlockWidth, "Im Inhaltsverzeichnis"},
    {3, RightColumn, BlockWidth, "Im Artikel"},
    {10, LeftColumn, WideWidth, "Mit der Maus"},
    {16, LeftColumn, WideWidth, "Zusätzlich"},
};

constexpr HelpLine BlockLines[] = {
    {4, LeftColumn, "↑, Links", "voriger Eintrag"},
    {5, LeftColumn, "↓, Rechts", "nächster Eintrag"},
    {6, LeftColumn, "Pos1, Ende", "erster, letzter"},
    {7, LeftColumn, "Enter, Leertaste", "Artikel öffnen"},
    {8, LeftColumn, "Esc", "Heft verlassen"},
    {4, RightColumn, "↑, ↓", "eine Zeile"},
    {5, RightColumn, "Enter, Leertaste", "eine Zeile weiter"},
    {6, RightColumn, "Bild↑, Bild↓", "24 Zeilen"},
    {7, RightColumn, "Pos1, Ende", "Anfang, Ende"},
    {8, RightColumn, "Rücktaste, Esc", "zurück zum Inhalt"},
};

constexpr HelpLine WideLines[] = {
    {11, LeftColumn, "Klick auf Eintrag", "öffnet ihn, mit der rechten Taste nur wählen"},
    {12, LeftColumn, "Linksklick oben, unten", "blättert eine Seite zurück oder weiter"},
    {13, LeftColumn, "Klick auf ⊠▕", "verlässt das Heft, im Artikel zurück zum Inhalt"},
    {14, LeftColumn, "Rechte Taste", "im Artikel zurück zum Inhalt"},
    {17, LeftColumn, "/, n", "im Artikel ein Wort suchen, weitersuchen"},
    {18, LeftColumn, "Mausrad", "im Artikel drei Zeilen, im Inhalt ein Eintrag"},
    {19, LeftColumn, "Regal: Enter, Esc", "Heft öffnen, aus dem Heft zurück zum Regal"},
    {20, LeftColumn, "Regal: S", "nach Name oder nach Datum sortieren"},
    {21, LeftColumn, "magazin --weiter", "beim Start dort weiter, wo man aufhörte"},
};

// The help's own text is written with stand-ins that all have glyphs.
std::string Codes(std::string_view text) { return CodesOfStandIns(text).value_or(std::string(text.size(), '?')); }

void PutAt(Machine& machine, int row, int column, std::string_view text, std::uint8_t attribute) {
  PutColouredText(machine, static_cast<std::int16_t>(row), static_cast<std::int16_t>(column), Codes(text), attribute);
}

void DrawHelp(Machine& machine) {
  const look::RowSpan frame = look::HelpFrameRows;
  const std::string blanks(ScreenColumns - 2, ' ');
  for (int row = frame.first + 1; row < frame.last; ++row) {
    PutColouredText(machine, static_cast<std::int16_t>(row), 2, blanks, look::TextAttribute);
  }
  DrawFrame(machine, static_cast<std::int16_t>(frame.first), 1, static_cast<std::int16_t>(frame.last), ScreenColumns,
            Arrows::None);
  PutText(machine, static_cast<std::int16_t>(frame.first), look::HelpTitleColumn, look::HelpTitle);
  PutText(machine, static_cast<std::int16_t>(frame.last), look::HelpNoteColumn, look::HelpNote);
  for (const HelpHeading& heading : Headings) {
    std::string ruled = Codes(heading.title) + ' ';
    ruled.resize(static_cast<std::size_t>(heading.width), static_cast<char>(glyph::Horizontal));
    PutColouredText(machine, static_cast<std::int16_t>(heading.row), static_cast<std::int16_t>(heading.column), ruled,
                    look::FrameAttribute);
  }
  for (const HelpLine& line : BlockLines) {
    PutAt(machine, line.row, line.column, line.key, look::FrameAttribute);
    PutAt(machine, line.row, line.column + KeyField, line.what, look::TextAttribute);
  }
  for (const HelpLine& line : WideLines) {
    PutAt(machine, line.row, line.column, line.key, look::FrameAttribute);
    PutAt(machine, line.row, line.column + WideKeyField, line.what, look::TextAttribute);
  }
}

}  // namespace

bool IsHelpKey(const KeyRead& key) { return key == ExtendedKey(scan::F1) || key == OrdinaryKey('?'); }

void ShowHelp(Program& program) {
  Machine& machine = program.machine;
  // Taken with the pointer hidden, so that the pointer is no part of it.
  const auto saved_screen = machine.video.ReadBlock();
  DrawHelp(machine);
  WaitForInput(program);
  machine.video.WriteBlock(saved_screen);
}

}  // namespace magazin
