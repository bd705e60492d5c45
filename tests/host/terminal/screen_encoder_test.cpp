// The screen encoder, read back through libvterm: what the terminal shows is the frame, in each
// colour depth; later frames send only what changed, scrolled where rows moved, with the
// shortest moves and the fewest colour codes.
#include "host/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

#include "program/display/stand_ins.h"
#include "host/terminal/vterm_screen.h"

namespace magazin {
namespace {

using testing::VtermScreen;

constexpr int Columns = 100, Rows = 32;  // a terminal larger than the screen
constexpr int Left = 10, Top = 2;        // where the screen sits on it

// Sixteen colours no two alike and, but for black, none on the 256-colour cube, so that a
// mix-up shows.
std::array<Rgb, 16> TestColours() {
  std::array<Rgb, 16> colours{};
  for (int n = 1; n < 16; ++n) {
    colours[n] = {static_cast<std::uint8_t>(7 + 15 * n), static_cast<std::uint8_t>(250 - 13 * n),
                  static_cast<std::uint8_t>(n % 2 ? 60 + 9 * n : 200 - 7 * n)};
  }
  return colours;
}

// Every code, and attributes that run through all foregrounds and backgrounds, the blink bit
// included.
ScreenFrame TestFrame() {
  ScreenFrame frame;
  frame.columns = Columns;
  frame.rows = Rows;
  frame.colours = TestColours();
  frame.border = {0, 0, 0};
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      int n = row * ScreenColumns + column;
      frame.At(row, column) = {static_cast<std::uint8_t>(n % 256), static_cast<std::uint8_t>((n / 7 * 37) % 256)};
    }
  }
  return frame;
}

TerminalCaps Caps(ColourDepth colours, bool utf8 = true, bool erase_background = false) {
  TerminalCaps caps;
  caps.colours = colours;
  caps.utf8 = utf8;
  caps.erase_background = erase_background;
  return caps;
}

// A 16-colour number as the encoder sends it: the nearest standard colour, in ANSI order.
int Ansi16(Rgb colour) { return AnsiColour(NearestStandardColour(colour)); }

bool IsRgb(const VTermColor& colour, Rgb expected) {
  return VTERM_COLOR_IS_RGB(&colour) && colour.rgb.red == expected.red && colour.rgb.green == expected.green &&
         colour.rgb.blue == expected.blue;
}

bool IsIndex(const VTermColor& colour, int index) {
  return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == index;
}

// What one terminal cell should be, compared in the terms of the colour depth; a foreground of -1
// is not compared. A blank shows no foreground, so neither is its foreground.
::testing::AssertionResult CellShows(const VtermScreen& terminal, int row, int column, std::string_view text,
                                     int foreground, int background, const ScreenFrame& frame,
                                     const TerminalCaps& caps) {
  VTermScreenCell cell = terminal.Cell(row, column);
  std::string shown = terminal.Character(row, column);
  auto failure = [&](const std::string& what) {
    return ::testing::AssertionFailure() << "terminal row " << row << " column " << column << ": " << what;
  };
  if (shown != text) return failure("shows '" + shown + "', not '" + std::string(text) + "'");
  const bool compare_foreground = foreground >= 0 && (text != " " || caps.colours == ColourDepth::Mono);
  switch (caps.colours) {
    case ColourDepth::Direct:
      if (compare_foreground && !IsRgb(cell.fg, frame.colours[foreground])) return failure("foreground");
      if (!IsRgb(cell.bg, background < 0 ? frame.border : frame.colours[background])) return failure("background");
      break;
    case ColourDepth::Indexed256:
      if (compare_foreground && !IsIndex(cell.fg, Nearest256(frame.colours[foreground]))) return failure("foreground");
      if (!IsIndex(cell.bg, Nearest256(background < 0 ? frame.border : frame.colours[background]))) {
        return failure("background");
      }
      break;
    case ColourDepth::Basic16: {
      // The Linux console shows the frame's own colours, its palette loaded; the tests' borders
      // there are one of them.
      auto code = [&](int index) {
        if (!caps.linux_console) return Ansi16(index < 0 ? frame.border : frame.colours[index]);
        if (index < 0) {
          index = static_cast<int>(std::find(frame.colours.begin(), frame.colours.end(), frame.border) -
                                   frame.colours.begin());
        }
        return AnsiColour(index);
      };
      if (compare_foreground && !IsIndex(cell.fg, code(foreground))) return failure("foreground");
      if (!IsIndex(cell.bg, code(background))) return failure("background");
      break;
    }
    case ColourDepth::Basic8: {
      const EightColours eight = EightColourRendition(frame.colours);
      const int shown_background =
          AnsiColour(background < 0 ? NearestOfEight(frame.border) : eight.background[static_cast<std::size_t>(background)]);
      if (compare_foreground && background >= 0) {
        // A bright foreground is its colour of the eight in bold.
        const int code = AnsiColour(eight.foreground[static_cast<std::size_t>(background)][static_cast<std::size_t>(foreground)]);
        if (!IsIndex(cell.fg, code & 7)) return failure("foreground");
        if ((cell.attrs.bold != 0) != (code >= 8)) return failure("bold");
      }
      if (!IsIndex(cell.bg, shown_background)) return failure("background");
      break;
    }
    case ColourDepth::Mono:
      if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) return failure("has colour");
      if (cell.attrs.reverse != (background == 3)) return failure("reverse video");
      if ((cell.attrs.underline != 0) != (foreground == 12)) return failure("underline");
      break;
  }
  return ::testing::AssertionSuccess();
}

// The whole terminal against the frame: the screen centred, the border around it.
void ExpectTerminalShows(const VtermScreen& terminal, const ScreenFrame& frame, const TerminalCaps& caps) {
  const int top = ScreenTop(frame.rows), left = ScreenLeft(frame.columns);
  int failures = 0;
  for (int row = 0; row < frame.rows && failures < 5; ++row) {
    for (int column = 0; column < frame.columns && failures < 5; ++column) {
      const int screen_row = row - top, screen_column = column - left;
      const bool on_screen =
          screen_row >= 0 && screen_row < frame.shown_rows && screen_column >= 0 && screen_column < ScreenColumns;
      ::testing::AssertionResult shown = ::testing::AssertionSuccess();
      if (on_screen) {
        const FrameCell& cell = frame.At(screen_row, screen_column);
        std::string_view text = caps.utf8 ? StandIn(cell.code) : AsciiStandIn(cell.code);
        shown = CellShows(terminal, row, column, text, cell.attribute & 15, (cell.attribute >> 4) & 7, frame, caps);
      } else {
        shown = CellShows(terminal, row, column, " ", -1, caps.colours == ColourDepth::Mono ? -2 : -1, frame, caps);
      }
      if (!shown) {
        ADD_FAILURE() << shown.message();
        ++failures;
      }
    }
  }
}

// The control sequences ending in `final`, each as its parameters.
std::vector<std::vector<int>> Sequences(const std::string& bytes, char final) {
  std::vector<std::vector<int>> found;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != final) continue;
    std::vector<int> parameters;
    std::stringstream text(bytes.substr(at + 2, end - at - 2));
    for (std::string number; std::getline(text, number, ';');) {
      parameters.push_back(number.empty() ? 0 : std::stoi(number));
    }
    found.push_back(parameters);
  }
  return found;
}

int SgrCount(const std::string& bytes) { return static_cast<int>(Sequences(bytes, 'm').size()); }

TEST(TerminalScreenEncoderTest, FullFrameShowsEveryCellInEveryColourDepth) {
  // On a terminal as large as the screen that erases in the current background, it is cleared
  // in the screen's most common background rather than the border's.
  for (ColourDepth depth : {ColourDepth::Direct, ColourDepth::Indexed256, ColourDepth::Basic16, ColourDepth::Basic8, ColourDepth::Mono}) {
    for (bool utf8 : {true, false}) {
      for (auto [columns, rows, erase_background] : {std::tuple{Columns, Rows, false}, std::tuple{Columns, Rows, true},
                                                     std::tuple{80, 28, false}, std::tuple{80, 28, true}}) {
        SCOPED_TRACE(::testing::Message() << "depth " << static_cast<int>(depth) << (utf8 ? " UTF-8 " : " ASCII ")
                                          << columns << " x " << rows << (erase_background ? " BCE" : ""));
        const TerminalCaps caps = Caps(depth, utf8, erase_background);
        ScreenFrame frame = TestFrame();
        frame.columns = columns;
        frame.rows = rows;
        VtermScreen terminal(columns, rows);
        terminal.Feed("\x1b[?1049h");
        const std::string bytes = EncodeFrame(nullptr, frame, caps);
        terminal.Feed(bytes);
        ExpectTerminalShows(terminal, frame, caps);
        if (!utf8) {
          EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }));
        }
      }
    }
  }
}

TEST(TerminalScreenEncoderTest, RowsBelowTheTextModeShowTheBorder) {
  ScreenFrame frame = TestFrame();
  frame.shown_rows = 25;
  frame.border = frame.colours[4];
  for (ColourDepth depth : {ColourDepth::Direct, ColourDepth::Indexed256, ColourDepth::Basic16}) {
    SCOPED_TRACE(static_cast<int>(depth));
    VtermScreen terminal(Columns, Rows);
    terminal.Feed(EncodeFrame(nullptr, frame, Caps(depth)));
    ExpectTerminalShows(terminal, frame, Caps(depth));
  }
}

TEST(TerminalScreenEncoderTest, LaterFramesSendOnlyTheCellsThatChanged) {
  for (ColourDepth depth : {ColourDepth::Direct, ColourDepth::Indexed256, ColourDepth::Basic16, ColourDepth::Basic8, ColourDepth::Mono}) {
    SCOPED_TRACE(static_cast<int>(depth));
    const TerminalCaps caps = Caps(depth);
    const ScreenFrame before = TestFrame();
    ScreenFrame after = before;
    // A new character, a new colour, a whole run, and the last cell of a row.
    after.At(0, 0).code = 'X';
    after.At(5, 17).attribute = 0x3C;
    for (int column = 30; column < 42; ++column) after.At(12, column) = {'=', 0x3C};
    after.At(27, 79) = {'!', 0x1E};
    const std::string diff = EncodeFrame(&before, after, caps);

    // On a terminal that showed `before`, the screen is `after`.
    VtermScreen terminal(Columns, Rows);
    terminal.Feed(EncodeFrame(nullptr, before, caps));
    terminal.Feed(diff);
    ExpectTerminalShows(terminal, after, caps);

    // On a terminal that showed nothing but '#', every changed cell is drawn, and an unchanged
    // one only where writing it was shorter than stepping over it: on the way to a change.
    VtermScreen canvas(Columns, Rows);
    for (int row = 1; row <= Rows; ++row)
      canvas.Feed("\x1b[" + std::to_string(row) + ";1H" + std::string(Columns, '#'));
    canvas.Feed(diff);
    int drawn_unchanged = 0;
    for (int row = 0; row < ScreenRows; ++row) {
      int last_change = -1;
      for (int column = 0; column < ScreenColumns; ++column) {
        if (before.At(row, column) != after.At(row, column)) last_change = column;
      }
      for (int column = 0; column < ScreenColumns; ++column) {
        const bool changed = before.At(row, column) != after.At(row, column);
        const bool drawn = canvas.Character(Top + row, Left + column) != "#";
        if (changed) {
          EXPECT_TRUE(drawn) << "screen row " << row << " column " << column;
        }
        if (!changed && drawn) {
          ++drawn_unchanged;
          EXPECT_LT(column, last_change) << "screen row " << row << " column " << column;
        }
      }
    }
    EXPECT_LE(drawn_unchanged, 12);
  }
}

TEST(TerminalScreenEncoderTest, ColourCodesOnlyWhereTheColourChanges) {
  ScreenFrame frame = TestFrame();
  for (FrameCell& cell : frame.cells) cell = {'a', 0x1E};
  for (int column = 10; column < 20; ++column) frame.At(3, column).attribute = 0x3E;  // the selection bar
  // Blanks between the letters, in a foreground of their own: a blank shows only its background.
  for (int column = 1; column < 80; column += 2) frame.At(7, column) = {' ', 0x1F};
  for (ColourDepth depth : {ColourDepth::Direct, ColourDepth::Indexed256, ColourDepth::Basic16}) {
    SCOPED_TRACE(static_cast<int>(depth));
    // The border, the screen's colour, the bar, and back (or the bar painted last).
    EXPECT_LE(SgrCount(EncodeFrame(nullptr, frame, Caps(depth))), 4);
  }
  // Moving the bar down a row: two runs, each one colour.
  ScreenFrame moved = frame;
  for (int column = 10; column < 20; ++column) {
    moved.At(3, column).attribute = 0x1E;
    moved.At(4, column).attribute = 0x3E;
  }
  const std::string diff = EncodeFrame(&frame, moved, Caps(ColourDepth::Direct));
  EXPECT_EQ(SgrCount(diff), 2) << ::testing::PrintToString(diff);
  EXPECT_EQ(EncodeFrame(&moved, moved, Caps(ColourDepth::Direct)), "");
}

TEST(TerminalScreenEncoderTest, ColourChangesResendWhatTheDepthCanShow) {
  ScreenFrame before = TestFrame();
  ScreenFrame after = before;
  after.colours[1] = {1, 2, 3};
  int uses = 0;
  for (const FrameCell& cell : before.cells) uses += (cell.attribute & 15) == 1 || ((cell.attribute >> 4) & 7) == 1;
  ASSERT_GT(uses, 0);

  // Exact colours, and the nearest of the 16 where it changes: every cell in colour 1 again.
  for (ColourDepth depth : {ColourDepth::Direct, ColourDepth::Basic16}) {
    SCOPED_TRACE(static_cast<int>(depth));
    ASSERT_TRUE(depth != ColourDepth::Basic16 || Ansi16(before.colours[1]) != Ansi16(after.colours[1]));
    VtermScreen canvas(Columns, Rows);
    canvas.Feed(EncodeFrame(nullptr, before, Caps(depth)));
    canvas.Feed(EncodeFrame(&before, after, Caps(depth)));
    ExpectTerminalShows(canvas, after, Caps(depth));
  }
  // A change the depth cannot show sends nothing: a nudge that keeps the nearest standard colour,
  // and any change without colour.
  ScreenFrame nudged = before;
  nudged.colours[1].red = static_cast<std::uint8_t>(nudged.colours[1].red + 1);
  ASSERT_EQ(Ansi16(before.colours[1]), Ansi16(nudged.colours[1]));
  EXPECT_EQ(EncodeFrame(&before, nudged, Caps(ColourDepth::Basic16)), "");
  EXPECT_EQ(EncodeFrame(&before, after, Caps(ColourDepth::Mono)), "");
}

TEST(TerminalScreenEncoderTest, LinuxConsoleGetsThePaletteLoaded) {
  TerminalCaps caps = Caps(ColourDepth::Basic16);
  caps.linux_console = true;
  ScreenFrame frame = TestFrame();
  frame.colours[1] = {0x0F * 4, 0x3C, 0xA2};  // PC blue is the console's colour 4
  frame.colours[12] = {0xFF, 0xB6, 0xB6};     // PC light red is the console's colour 9
  const std::string full = EncodeFrame(nullptr, frame, caps);
  EXPECT_NE(full.find("\x1b]P43c3ca2"), std::string::npos);
  EXPECT_NE(full.find("\x1b]P9ffb6b6"), std::string::npos);
  // Again only when a colour changes.
  ScreenFrame same = frame;
  same.At(0, 0).code = '?';
  EXPECT_EQ(EncodeFrame(&frame, same, caps).find("\x1b]P"), std::string::npos);
  ScreenFrame recoloured = frame;
  recoloured.colours[14] = {1, 2, 3};
  const std::string palette = EncodeFrame(&frame, recoloured, caps);
  EXPECT_NE(palette.find("\x1b]Pb010203"), std::string::npos);
  EXPECT_EQ(palette.find("\x1b[2J"), std::string::npos);
  // Elsewhere it would be an unended OSC.
  EXPECT_EQ(EncodeFrame(nullptr, frame, Caps(ColourDepth::Basic16)).find("\x1b]"), std::string::npos);

  // The console shows a bright foreground as bold, which stays on until it is turned off: every
  // change from a bright foreground to a normal one turns it off, whatever order the cells go in.
  // Two bright cells to every normal one, so that the bright ones come first when painted by
  // colour.
  ScreenFrame mixed = frame;
  for (int n = 0; n < ScreenRows * ScreenColumns; ++n) {
    mixed.cells[static_cast<std::size_t>(n)] = {'a', static_cast<std::uint8_t>(n % 3 != 0 ? 0x0F : 0x07)};
  }
  int to_normal = 0, turned_off = 0, bold_off = 0;
  bool bright = false;
  for (const std::vector<int>& sgr : Sequences(EncodeFrame(nullptr, mixed, caps), 'm')) {
    const bool off =
        std::find(sgr.begin(), sgr.end(), 22) != sgr.end() || std::find(sgr.begin(), sgr.end(), 0) != sgr.end();
    for (int value : sgr) {
      if (value >= 30 && value <= 37 && bright) {
        ++to_normal;
        turned_off += off;
      }
      if (value >= 30 && value <= 37) bright = false;
      if (value >= 90 && value <= 97) bright = true;
    }
  }
  EXPECT_GT(to_normal, 0);
  EXPECT_EQ(turned_off, to_normal);
  for (const std::vector<int>& sgr : Sequences(EncodeFrame(nullptr, mixed, Caps(ColourDepth::Basic16)), 'm')) {
    bold_off += std::find(sgr.begin(), sgr.end(), 22) != sgr.end();
  }
  EXPECT_EQ(bold_off, 0);
}

TEST(TerminalScreenEncoderTest, CursorMovesAreTheShortest) {
  // Cells changed in a blank screen, in the order they are drawn: after the first, each move is
  // the fewest bytes that get there, or the cells between are written over when that is fewer.
  struct Case {
    std::vector<std::pair<int, int>> cells;  // screen row and column, from 0
    std::string moves;                       // the bytes after the first cell
    std::uint8_t first_code = 'X';
  };
  const std::vector<Case> cases = {
      {{{5, 10}, {5, 11}}, "Y"},
      {{{5, 10}, {5, 12}}, " Y"},                        // one blank written over: 1 byte, not 3
      {{{5, 10}, {5, 20}}, "\x1b[9CY"},                 // forward
      {{{5, 10}, {6, 11}}, "\nY"},                      // a line feed keeps the column
      {{{5, 10}, {6, 0}}, "\n\rY"},
      {{{5, 20}, {6, 18}}, "\n\b\b\bY"},             // back spaces
      {{{5, 20}, {6, 5}}, "\n\x1b[6GY"},               // a column of its own beats going back
      {{{5, 10}, {20, 50}}, "\x1b[21;51HY"},            // both ways: the position itself
      {{{5, 60}, {6, 1}}, "\n\r Y"},                   // to the row's start and over the blank
      {{{5, 10}, {5, 20}}, "\x1b[21GY", 179},           // after a box piece the column is not trusted
  };
  const TerminalCaps caps = Caps(ColourDepth::Mono);
  ScreenFrame blank = TestFrame();
  blank.columns = ScreenColumns;
  blank.rows = ScreenRows;
  for (FrameCell& cell : blank.cells) cell = {' ', 0x07};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.moves));
    ScreenFrame changed = blank;
    const auto [first_row, first_column] = c.cells[0];
    changed.At(first_row, first_column).code = c.first_code;
    changed.At(c.cells[1].first, c.cells[1].second).code = 'Y';
    const std::string first = "\x1b[" + std::to_string(first_row + 1) + ";" + std::to_string(first_column + 1) +
                              "H\x1b[0m" + std::string(c.first_code == 'X' ? "X" : "│");
    const std::string diff = EncodeFrame(&blank, changed, caps);
    EXPECT_EQ(diff, first + c.moves);
    VtermScreen terminal(ScreenColumns, ScreenRows);
    terminal.Feed(EncodeFrame(nullptr, blank, caps));
    terminal.Feed(diff);
    ExpectTerminalShows(terminal, changed, caps);
  }
}

// A line of an article: of many lengths, some empty.
std::string ArticleLine(int n) {
  if (n % 6 == 4) return "";
  static const char* const Words[] = {"Schleife", "und", "Variable", "Diskette", "Speicher", "ab"};
  std::string line = "Zeile " + std::to_string(n) + ":";
  for (int w = 0; static_cast<int>(line.size()) < n * 29 % 70 + 8; ++w) line += std::string(" ") + Words[(n + w) % 6];
  line.resize(std::min<std::size_t>(line.size(), 76));
  return line;
}

// A screen like the viewer's: a title row, a frame from row 2 to row 28 with the scroll arrows in
// its right edge, and the article's lines from `first` in rows 3 to 27.
ScreenFrame ViewerFrame(int first, int columns = ScreenColumns, int rows = ScreenRows) {
  ScreenFrame frame = TestFrame();
  frame.columns = columns;
  frame.rows = rows;
  auto put = [&frame](int row, int column, int code, int attribute) {
    frame.At(row, column) = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(attribute)};
  };
  for (int column = 0; column < ScreenColumns; ++column) {
    put(0, column, column >= 3 && column < 8 ? "Titel"[column - 3] : ' ', 0x3F);
  }
  for (int column = 1; column < ScreenColumns - 1; ++column) {
    put(1, column, 196, 0x1F);
    put(27, column, 196, 0x1F);
  }
  put(1, 0, 218, 0x1F);
  put(1, 79, 191, 0x1F);
  put(27, 0, 192, 0x1F);
  put(27, 79, 217, 0x1F);
  for (int row = 2; row < 27; ++row) {
    put(row, 0, 179, 0x1F);
    put(row, 79, 179, 0x1F);
    for (int column = 1; column < 79; ++column) put(row, column, 0, 0x1E);  // the viewer clears to code 0
    const std::string line = ArticleLine(first + row - 2);
    for (std::size_t i = 0; i < line.size(); ++i) put(row, 2 + static_cast<int>(i), line[i], 0x1E);
  }
  put(2, 79, 24, 0x1F);
  put(26, 79, 25, 0x1F);
  return frame;
}

// A screen of lines that run to its right edge: where a line gets shorter, its end is blanks to
// the end of the terminal's line.
ScreenFrame EdgeFrame(int first) {
  ScreenFrame frame = ViewerFrame(first);
  for (int row = 2; row < 27; ++row) frame.At(row, 79) = {0, 0x1E};
  return frame;
}

// The viewer's rows from the third on, in a terminal of 24 rows that shows only them.
ScreenFrame TextRowsFrame(int first) {
  const ScreenFrame whole = ViewerFrame(first);
  ScreenFrame frame = whole;
  frame.rows = frame.window_rows = frame.shown_rows = 24;
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      frame.At(row, column) = row < 24 ? whole.At(row + 2, column) : FrameCell{};
    }
  }
  return frame;
}

TerminalCaps Scrolling(ColourDepth depth, bool erase_background = true, bool linux_console = false) {
  TerminalCaps caps = Caps(depth, true, erase_background);
  caps.scroll_region = true;
  caps.linux_console = linux_console;
  return caps;
}

TEST(TerminalScreenEncoderTest, FramePairsShowExactlyTheLaterFrame) {
  struct Case {
    const char* what;
    std::vector<ScreenFrame> frames;  // the first drawn whole, each later one from the one before
    TerminalCaps caps;
    std::vector<std::string> present, absent;
    bool shorter_than_rewriting = false;  // than without scrolling, by three times at least
  };
  const std::vector<Case> cases = {
      {"a line down: the rows scrolled up",
       {ViewerFrame(0), ViewerFrame(1)},
       Scrolling(ColourDepth::Indexed256),
       {"\x1b[3;27r\x1b[S\x1b[r"},
       {},
       true},
      {"a line up: the rows scrolled down",
       {ViewerFrame(5), ViewerFrame(4)},
       Scrolling(ColourDepth::Indexed256),
       {"\x1b[3;27r\x1b[T\x1b[r"},
       {},
       true},
      {"three lines, as the wheel goes",
       {ViewerFrame(0), ViewerFrame(3)},
       Scrolling(ColourDepth::Direct),
       {"\x1b[3S"},
       {},
       true},
      {"a held key: one scroll after another",
       {ViewerFrame(0), ViewerFrame(1), ViewerFrame(2), ViewerFrame(3), ViewerFrame(2)},
       Scrolling(ColourDepth::Indexed256),
       {"\x1b[S", "\x1b[T"},
       {}},
      {"the Linux console: line feeds at the region's bottom",
       {ViewerFrame(0), ViewerFrame(1)},
       Scrolling(ColourDepth::Basic16, true, true),
       {"\x1b[3;27r\x1b[27H\n\x1b[r"},
       {"\x1b[S"},
       true},
      {"the Linux console: reverse index at the region's top",
       {ViewerFrame(5), ViewerFrame(4)},
       Scrolling(ColourDepth::Basic16, true, true),
       {"\x1b[3H\x1bM\x1b[r"},
       {"\x1b[T"},
       true},
      {"no scroll region: the rows written anew",
       {ViewerFrame(0), ViewerFrame(1)},
       Caps(ColourDepth::Indexed256),
       {},
       {"r"}},
      {"no background erase: scrolled-in rows written out",
       {ViewerFrame(0), ViewerFrame(1)},
       Scrolling(ColourDepth::Indexed256, false),
       {"\x1b[3;27r"},
       {"\x1b[K"}},
      {"a larger terminal: the region where the screen is",
       {ViewerFrame(0, 100, 32), ViewerFrame(1, 100, 32)},
       Scrolling(ColourDepth::Indexed256),
       {"\x1b[5;29r"},
       {},
       true},
      {"rows that are the whole terminal: scrolled with no region of their own",
       {TextRowsFrame(0), TextRowsFrame(1), TextRowsFrame(0)},
       Scrolling(ColourDepth::Indexed256),
       {"\x1b[S", "\x1b[T"},
       {"r"},
       true},
      {"without colour", {ViewerFrame(0), ViewerFrame(1)}, Scrolling(ColourDepth::Mono), {"\x1b[S"}, {}, true},
      {"a page", {ViewerFrame(0), ViewerFrame(24), ViewerFrame(0)}, Scrolling(ColourDepth::Indexed256), {}, {}},
      {"line ends erased to the end of the line",
       {EdgeFrame(0), EdgeFrame(24)},
       Caps(ColourDepth::Indexed256, true, true),
       {"\x1b[K"},
       {}},
      {"line ends written where erasing would lose the background",
       {EdgeFrame(0), EdgeFrame(24)},
       Caps(ColourDepth::Indexed256),
       {},
       {"\x1b[K", "X"}},
      {"a cleared line: its cells erased in one",
       {ViewerFrame(0), ViewerFrame(3)},
       Caps(ColourDepth::Direct, true, true),
       {"X"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VtermScreen terminal(c.frames[0].columns, c.frames[0].rows);
    terminal.Feed(EncodeFrame(nullptr, c.frames[0], c.caps));
    ExpectTerminalShows(terminal, c.frames[0], c.caps);
    std::string diffs;
    for (std::size_t n = 1; n < c.frames.size(); ++n) {
      SCOPED_TRACE(::testing::Message() << "frame " << n);
      const std::string diff = EncodeFrame(&c.frames[n - 1], c.frames[n], c.caps);
      terminal.Feed(diff);
      ExpectTerminalShows(terminal, c.frames[n], c.caps);
      // The scroll region is the whole terminal again whenever a frame ends.
      const std::vector<std::vector<int>> regions = Sequences(diff, 'r');
      if (!regions.empty()) {
        EXPECT_TRUE(regions.back().empty()) << ::testing::PrintToString(diff);
      }
      if (c.shorter_than_rewriting) {
        TerminalCaps rewriting = c.caps;
        rewriting.scroll_region = false;
        EXPECT_LT(3 * diff.size(), EncodeFrame(&c.frames[n - 1], c.frames[n], rewriting).size())
            << ::testing::PrintToString(diff);
      }
      diffs += diff;
    }
    // A single letter stands for any control sequence ending in it.
    auto contains = [&diffs](const std::string& text) {
      return text.size() == 1 ? !Sequences(diffs, text[0]).empty() : diffs.find(text) != std::string::npos;
    };
    for (const std::string& text : c.present) {
      EXPECT_TRUE(contains(text)) << ::testing::PrintToString(text) << " in " << ::testing::PrintToString(diffs);
    }
    for (const std::string& text : c.absent) {
      EXPECT_FALSE(contains(text)) << ::testing::PrintToString(text) << " in " << ::testing::PrintToString(diffs);
    }
  }
}

// A terminal written to by the frames alone: each frame starts from the attributes and the
// cursor the one before left, sends no reset of them, and still shows exactly its frame; with no
// frame before, what a stale state claims is not believed.
TEST(TerminalScreenEncoderTest, FramesStartFromWhatTheFrameBeforeLeft) {
  const std::vector<ScreenFrame> frames = {ViewerFrame(0), ViewerFrame(1),  ViewerFrame(2), ViewerFrame(26),
                                           ViewerFrame(25), ViewerFrame(3), EdgeFrame(3),   ViewerFrame(4)};
  for (const ColourDepth depth : {ColourDepth::Direct, ColourDepth::Indexed256, ColourDepth::Basic16, ColourDepth::Basic8, ColourDepth::Mono}) {
    for (const bool erase_background : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "depth " << static_cast<int>(depth) << ", erase " << erase_background);
      const TerminalCaps caps = Scrolling(depth, erase_background);
      VtermScreen terminal(ScreenColumns, ScreenRows);
      EncoderState state;
      state.known = true;  // stale: from a terminal that has since been reset
      state.foreground = state.background = 5;
      state.cursor_row = state.cursor_column = 7;
      terminal.Feed(EncodeFrame(nullptr, frames[0], caps, state));
      ExpectTerminalShows(terminal, frames[0], caps);
      for (std::size_t n = 1; n < frames.size(); ++n) {
        SCOPED_TRACE(::testing::Message() << "frame " << n);
        const std::string diff = EncodeFrame(&frames[n - 1], frames[n], caps, state);
        terminal.Feed(diff);
        ExpectTerminalShows(terminal, frames[n], caps);
        for (const std::vector<int>& sgr : Sequences(diff, 'm')) {
          EXPECT_FALSE(sgr.empty() || sgr[0] == 0) << ::testing::PrintToString(diff);
        }
      }
    }
  }
}

TEST(TerminalScreenEncoderTest, FramesAreSynchronizedWhereTheTerminalSaidSo) {
  TerminalCaps caps = Caps(ColourDepth::Indexed256);
  const ScreenFrame frame = TestFrame();
  EXPECT_EQ(EncodeFrame(nullptr, frame, caps).find("\x1b[?2026"), std::string::npos);
  caps.synchronized_output = true;
  const std::string bytes = EncodeFrame(nullptr, frame, caps);
  EXPECT_TRUE(bytes.starts_with("\x1b[?2026h"));
  EXPECT_TRUE(bytes.ends_with("\x1b[?2026l"));
  EXPECT_EQ(EncodeFrame(&frame, frame, caps), "");
}

TEST(TerminalScreenEncoderTest, ResizeRedrawsEverythingInTheNewPlace) {
  const TerminalCaps caps = Caps(ColourDepth::Indexed256);
  const ScreenFrame before = TestFrame();
  ScreenFrame after = before;
  after.columns = 81;
  after.rows = 29;
  VtermScreen terminal(Columns, Rows);
  terminal.Feed(EncodeFrame(nullptr, before, caps));
  terminal.Resize(81, 29);
  terminal.Feed(EncodeFrame(&before, after, caps));
  ExpectTerminalShows(terminal, after, caps);
}

TEST(TerminalScreenEncoderTest, TooSmallTerminalShowsTheSizesNeededAndThere) {
  struct Case {
    int columns, rows;
    bool utf8;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {70, 24, true, {"Das Fenster ist zu klein: 80 × 20 nötig, 70 × 24 vorhanden."}},
      {80, 19, false, {"Das Fenster ist zu klein: 80 x 20 noetig, 80 x 19 vorhanden."}},
      {30, 10, true, {"Das Fenster ist zu klein: 80 ×", "20 nötig, 30 × 10 vorhanden."}},
      // Words longer than the terminal is wide are cut.
      {8, 12, true, {"Das", "Fenster", "ist zu", "klein:", "80 × 20", "nötig, 8", "× 12", "vorhande", "n."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows);
    ScreenFrame small = TestFrame();
    small.columns = c.columns;
    small.rows = c.rows;
    VtermScreen terminal(c.columns, c.rows);
    terminal.Feed(EncodeFrame(nullptr, TestFrame(), Caps(ColourDepth::Direct, c.utf8)));
    terminal.Feed(EncodeFrame(nullptr, small, Caps(ColourDepth::Direct, c.utf8)));
    std::string picture = terminal.Picture();
    std::string words;
    for (const std::string& line : c.lines) {
      EXPECT_NE(picture.find(line), std::string::npos) << line << "\n" << picture;
      words += line;
    }
    // Nothing else on it.
    std::string shown;
    for (char ch : picture) {
      if (ch != ' ' && ch != '\n') shown += ch;
    }
    words.erase(std::remove(words.begin(), words.end(), ' '), words.end());
    EXPECT_EQ(shown, words);
    // Drawn once; another frame of the same size sends nothing.
    EXPECT_EQ(EncodeFrame(&small, small, Caps(ColourDepth::Direct, c.utf8)), "");
  }
}

}  // namespace
}  // namespace magazin
