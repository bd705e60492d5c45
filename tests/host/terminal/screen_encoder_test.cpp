// The screen encoder, read back through libvterm: what the terminal shows is the frame, in each
// colour depth; later frames send only what changed.
#include "host/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "display/stand_ins.h"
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

TerminalCaps Caps(ColourDepth colours, bool utf8 = true) {
  TerminalCaps caps;
  caps.colours = colours;
  caps.utf8 = utf8;
  return caps;
}

bool IsRgb(const VTermColor& colour, Rgb expected) {
  return VTERM_COLOR_IS_RGB(&colour) && colour.rgb.red == expected.red && colour.rgb.green == expected.green &&
         colour.rgb.blue == expected.blue;
}

bool IsIndex(const VTermColor& colour, int index) {
  return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == index;
}

// What one terminal cell should be, compared in the terms of the colour depth.
::testing::AssertionResult CellShows(const VtermScreen& terminal, int row, int column, std::string_view text,
                                     std::optional<int> foreground, int background, const ScreenFrame& frame,
                                     const TerminalCaps& caps) {
  VTermScreenCell cell = terminal.Cell(row, column);
  std::string shown = terminal.Character(row, column);
  auto failure = [&](const std::string& what) {
    return ::testing::AssertionFailure() << "terminal row " << row << " column " << column << ": " << what;
  };
  if (shown != text) return failure("shows '" + shown + "', not '" + std::string(text) + "'");
  switch (caps.colours) {
    case ColourDepth::Direct:
      if (foreground && !IsRgb(cell.fg, frame.colours[*foreground])) return failure("foreground");
      if (!IsRgb(cell.bg, background < 0 ? frame.border : frame.colours[background])) return failure("background");
      break;
    case ColourDepth::Indexed256:
      if (foreground && !IsIndex(cell.fg, Nearest256(frame.colours[*foreground]))) return failure("foreground");
      if (!IsIndex(cell.bg, Nearest256(background < 0 ? frame.border : frame.colours[background]))) {
        return failure("background");
      }
      break;
    case ColourDepth::Basic16: {
      // The tests' borders are one of the frame's colours.
      int border =
          static_cast<int>(std::find(frame.colours.begin(), frame.colours.end(), frame.border) - frame.colours.begin());
      if (foreground && !IsIndex(cell.fg, AnsiColour(*foreground))) return failure("foreground");
      if (!IsIndex(cell.bg, AnsiColour(background < 0 ? border : background))) return failure("background");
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
        shown = CellShows(terminal, row, column, " ", std::nullopt, caps.colours == ColourDepth::Mono ? -2 : -1, frame,
                          caps);
      }
      if (!shown) {
        ADD_FAILURE() << shown.message();
        ++failures;
      }
    }
  }
}

int SgrCount(const std::string& bytes) {
  int count = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    count += end != std::string::npos && bytes[end] == 'm';
  }
  return count;
}

TEST(TerminalScreenEncoderTest, FullFrameShowsEveryCellInEveryColourDepth) {
  for (ColourDepth depth : {ColourDepth::Direct, ColourDepth::Indexed256, ColourDepth::Basic16, ColourDepth::Mono}) {
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "depth " << static_cast<int>(depth) << (utf8 ? " UTF-8" : " ASCII"));
      const TerminalCaps caps = Caps(depth, utf8);
      ScreenFrame frame = TestFrame();
      VtermScreen terminal(Columns, Rows);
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

TEST(TerminalScreenEncoderTest, NearestOf256ComesFromTheCubeAndTheGreyRamp) {
  struct Case {
    Rgb colour;
    int index;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{255, 0, 0}, 196},     {{0, 0, 255}, 21},
      {{95, 135, 175}, 67},   {{128, 128, 128}, 244}, {{8, 8, 8}, 232},       {{238, 238, 238}, 255},
      {{61, 61, 162}, 61},    {{255, 255, 182}, 229}, {{121, 121, 162}, 103}, {{10, 10, 12}, 232},
      {{100, 100, 100}, 241},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue});
    EXPECT_EQ(Nearest256(c.colour), c.index);
  }
  // Whatever the colour, never one of the 16 that terminal themes change.
  for (int value = 0; value < 256; value += 5) {
    EXPECT_GE(Nearest256({static_cast<std::uint8_t>(value), 0, static_cast<std::uint8_t>(255 - value)}), 16);
  }
}

TEST(TerminalScreenEncoderTest, PcColoursTakeTheirAnsiNumbers) {
  // PC: 1 blue, 2 green, 4 red; ANSI: 1 red, 2 green, 4 blue. Bright stays bit 3.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), ansi[pc]) << "PC colour " << pc;
}

TEST(TerminalScreenEncoderTest, LaterFramesSendOnlyTheCellsThatChanged) {
  for (ColourDepth depth : {ColourDepth::Direct, ColourDepth::Indexed256, ColourDepth::Basic16, ColourDepth::Mono}) {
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

    // On a terminal that showed nothing but '#', exactly the changed cells are drawn.
    VtermScreen canvas(Columns, Rows);
    for (int row = 1; row <= Rows; ++row)
      canvas.Feed("\x1b[" + std::to_string(row) + ";1H" + std::string(Columns, '#'));
    canvas.Feed(diff);
    for (int row = 0; row < ScreenRows; ++row) {
      for (int column = 0; column < ScreenColumns; ++column) {
        const bool changed = before.At(row, column) != after.At(row, column);
        const bool drawn = canvas.Character(Top + row, Left + column) != "#";
        EXPECT_EQ(drawn, changed) << "screen row " << row << " column " << column;
      }
    }
  }
}

TEST(TerminalScreenEncoderTest, ColourCodesOnlyWhereTheColourChanges) {
  ScreenFrame frame = TestFrame();
  for (FrameCell& cell : frame.cells) cell = {'a', 0x1E};
  for (int column = 10; column < 20; ++column) frame.At(3, column).attribute = 0x3E;  // the selection bar
  for (ColourDepth depth : {ColourDepth::Direct, ColourDepth::Indexed256, ColourDepth::Basic16}) {
    SCOPED_TRACE(static_cast<int>(depth));
    // The border, the screen's colour, the bar, and back.
    EXPECT_EQ(SgrCount(EncodeFrame(nullptr, frame, Caps(depth))), 4);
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

  // Exact colours: every cell in colour 1 again, and nothing else.
  VtermScreen canvas(Columns, Rows);
  canvas.Feed(EncodeFrame(nullptr, before, Caps(ColourDepth::Direct)));
  canvas.Feed(EncodeFrame(&before, after, Caps(ColourDepth::Direct)));
  ExpectTerminalShows(canvas, after, Caps(ColourDepth::Direct));
  // The 16 colours are the terminal's own: nothing to send.
  EXPECT_EQ(EncodeFrame(&before, after, Caps(ColourDepth::Basic16)), "");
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

  // The console shows a bright foreground as bold, which stays on until it is turned off.
  ScreenFrame bright_then_normal = frame;
  for (FrameCell& cell : bright_then_normal.cells) cell = {'a', 0x07};
  bright_then_normal.At(0, 0).attribute = 0x0F;
  EXPECT_NE(EncodeFrame(nullptr, bright_then_normal, caps).find("\x1b[22;37m"), std::string::npos);
  EXPECT_EQ(EncodeFrame(nullptr, bright_then_normal, Caps(ColourDepth::Basic16)).find("\x1b[22;37m"),
            std::string::npos);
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
      {70, 24, true, {"Das Fenster ist zu klein: 80 × 28 nötig, 70 × 24 vorhanden."}},
      {80, 27, false, {"Das Fenster ist zu klein: 80 x 28 noetig, 80 x 27 vorhanden."}},
      {30, 10, true, {"Das Fenster ist zu klein: 80 ×", "28 nötig, 30 × 10 vorhanden."}},
      // Words longer than the terminal is wide are cut.
      {8, 12, true, {"Das", "Fenster", "ist zu", "klein:", "80 × 28", "nötig, 8", "× 12", "vorhande", "n."}},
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
