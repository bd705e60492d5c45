// The terminal's colour numbers: the 256-colour cube and grey ramp, the ANSI order of the PC's
// colours, and the nearest of the 16 standard colours by how colours look.
#include "host/terminal/colour_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "program/app/main_sequence.h"
#include "program/core/look.h"
#include "fake_machine.h"
#include "host/terminal/screen_frame.h"

namespace magazin {
namespace {

// The standard colours by the names people give them, in PC order.
enum Standard {
  Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGrey,
  DarkGrey, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White,
};

TEST(TerminalColourMapTest, NearestOf256ComesFromTheCubeAndTheGreyRamp) {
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

TEST(TerminalColourMapTest, PcColoursTakeTheirAnsiNumbers) {
  // PC: 1 blue, 2 green, 4 red; ANSI: 1 red, 2 green, 4 blue. Bright stays bit 3.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), ansi[pc]) << "PC colour " << pc;
}

TEST(TerminalColourMapTest, ColourDifferenceIsCiede2000) {
  // Pairs from the published test data of the CIEDE2000 formula, among them the ones for its
  // hue turns and for a grey against a colour.
  struct Case {
    Lab first, second;
    double difference;
  };
  const std::vector<Case> cases = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
      {{50, 0, 0}, {50, -1, 2}, 2.3669},
      {{50, -0.001, 2.49}, {50, 0.0011, -2.49}, 4.7461},
      {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first.lightness << "," << c.first.a << "," << c.first.b << " against "
                                      << c.second.lightness << "," << c.second.a << "," << c.second.b);
    EXPECT_NEAR(ColourDifference(c.first, c.second), c.difference, 1e-4);
    EXPECT_NEAR(ColourDifference(c.second, c.first), c.difference, 1e-4);
  }
  // sRGB white is L* 100 with no colour; the primaries lie where the CIE puts them.
  const Lab white = LabOf({255, 255, 255});
  EXPECT_NEAR(white.lightness, 100, 0.01);
  EXPECT_NEAR(white.a, 0, 0.01);
  EXPECT_NEAR(white.b, 0, 0.01);
  const Lab red = LabOf({255, 0, 0});
  EXPECT_NEAR(red.lightness, 53.24, 0.05);
  EXPECT_NEAR(red.a, 80.09, 0.05);
  EXPECT_NEAR(red.b, 67.20, 0.05);
}

TEST(TerminalColourMapTest, EveryStandardColourIsItsOwnNearest) {
  for (int n = 0; n < 16; ++n) EXPECT_EQ(NearestStandardColour(StandardColours[n]), n) << "colour " << n;
}

// The colours the start-up puts in the DAC, in 16 colours: each as what a person would call it,
// and what the menu tells apart by colour still told apart.
TEST(TerminalColourMapTest, TheProgramsColoursBecomeWhatTheyLookLike) {
  testing::TestPc pc(MAGAZIN_EXAMPLES "/heft");
  testing::RunUntilEnd([&] { RunMainSequence(pc.program); });
  const ScreenFrame frame = CaptureFrame(pc.machine, ScreenColumns, ScreenRows);
  auto nearest = [&frame](int index) { return NearestStandardColour(frame.colours[static_cast<std::size_t>(index)]); };

  struct Case {
    const char* name;
    int index;
    std::vector<int> called;
  };
  const std::vector<Case> cases = {
      {"blue", look::colour::Blue, {Blue}},
      {"greyish blue", look::colour::GreyishBlue, {Blue, LightBlue, LightGrey}},
      {"light rose", look::colour::LightRose, {LightRed, LightMagenta}},
      {"yellow", look::colour::Yellow, {Yellow}},
      {"pale yellow", look::colour::PaleYellow, {Yellow, White}},
      {"white", look::colour::White, {White}},
  };
  for (const Case& c : cases) {
    const int got = nearest(c.index);
    EXPECT_NE(std::find(c.called.begin(), c.called.end(), got), c.called.end())
        << c.name << " (DAC " << int{frame.colours[c.index].red} << "," << int{frame.colours[c.index].green} << ","
        << int{frame.colours[c.index].blue} << ") became standard colour " << got;
  }
  EXPECT_NE(nearest(look::EntryForeground), nearest(look::MissingForeground));
  EXPECT_NE(nearest(look::EntryBackground), nearest(look::SelectedBackground));
  EXPECT_NE(nearest(look::EntryForeground), nearest(look::SelectedBackground));
  EXPECT_NE(nearest(look::colour::White), nearest(look::colour::GreyishBlue));
}

// On eight colours (TERM=screen, TERM=xterm) the menu still tells apart what it shows by colour:
// the selection and the title bar from the list's background, and every text from what it
// stands on.
TEST(TerminalColourMapTest, EightColoursKeepTheSelectionAndTheTitleBarVisible) {
  testing::TestPc pc(MAGAZIN_EXAMPLES "/heft");
  testing::RunUntilEnd([&] { RunMainSequence(pc.program); });
  const ScreenFrame frame = CaptureFrame(pc.machine, ScreenColumns, ScreenRows);
  const EightColours eight = EightColourRendition(frame.colours);
  auto background = [&](int index) { return eight.background[static_cast<std::size_t>(index)]; };
  auto foreground = [&](int on, int index) {
    return eight.foreground[static_cast<std::size_t>(on)][static_cast<std::size_t>(index)];
  };
  // The list's background is still blue.
  EXPECT_EQ(background(look::EntryBackground), Blue);
  EXPECT_NE(background(look::SelectedBackground), background(look::EntryBackground));
  for (const int on : {look::EntryBackground, look::SelectedBackground}) {
    for (const int text : {look::EntryForeground, look::MissingForeground, look::colour::White}) {
      SCOPED_TRACE(::testing::Message() << "colour " << text << " on " << on);
      EXPECT_NE(foreground(on, text) & 7, background(on));
    }
  }
  EXPECT_NE(foreground(look::EntryBackground, look::EntryForeground),
            foreground(look::EntryBackground, look::MissingForeground));

  // Backgrounds of one colour share theirs; a text of its background's own colour stays hidden.
  std::array<Rgb, 16> alike{};
  alike[1] = alike[3] = {40, 40, 160};
  alike[5] = {40, 40, 170};
  const EightColours shared = EightColourRendition(alike);
  EXPECT_EQ(shared.background[1], shared.background[3]);
  EXPECT_NE(shared.background[1], shared.background[5]);
  EXPECT_EQ(shared.foreground[1][3], shared.background[1]);
  EXPECT_NE(shared.foreground[1][5] & 7, shared.background[1]);
  // Eight backgrounds of eight colours take all eight.
  std::array<Rgb, 16> all = StandardColours;
  std::reverse(all.begin(), all.begin() + 8);
  const std::array<int, 8> taken = EightColourRendition(all).background;
  for (int n = 0; n < 8; ++n) EXPECT_EQ(taken[static_cast<std::size_t>(n)], 7 - n);
}

}  // namespace
}  // namespace magazin
