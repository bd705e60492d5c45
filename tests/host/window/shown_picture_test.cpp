// The window's picture brought up to date cell by cell: after any change it is the whole render,
// and only the scan lines of changed cells are given to go up to the texture.
#include "host/window/shown_picture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "session/arrival_table.h"
#include "tests/host/window/picture_compare.h"
#include "host/headless/events.h"
#include "host/headless/headless_host.h"
#include "session/session.h"

namespace magazin {
namespace {

// Empty when the picture is RenderPicture's of the machine; else the pixels that differ.
std::string DifferenceFromWholeRender(const Machine& machine, const Picture& shown) {
  // Rendered from nothing each time, so a stale cell left in the updated picture can't hide in the
  // one it is compared with.
  Picture whole;
  RenderPicture(machine, whole);
  return testing::PictureDifference(whole, shown);
}

// Each run is shown as first line+count with a space before it: rows 3 and 4 at 14 lines each
// print as " 28+28".
std::string Runs(const std::vector<PixelRows>& runs) {
  std::string text;
  for (const PixelRows& run : runs) text += " " + std::to_string(run.first) + "+" + std::to_string(run.count);
  return text.empty() ? " none" : text;
}

// Rows of 14 lines (28 of them, the border's 8 lines below), glyphs all different, the pointer
// shown in its cell at row 3, column 1, the screen filled with text in several colours.
void FillScreen(Machine& machine) {
  // Adding i / 14, the glyph's number, makes the shapes differ: the first byte of glyph n is 519 *
  // n, which is 7 * n modulo 256, and that repeats for no two of the 256 glyphs.
  std::vector<std::uint8_t> glyphs(256 * 14);
  for (std::size_t i = 0; i < glyphs.size(); ++i) glyphs[i] = static_cast<std::uint8_t>(i * 37 + i / 14);
  machine.bios.LoadUserGlyphs(glyphs, 14, 0, 256, 0);
  machine.bios.SetBorder(4);
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      // The character is in the low byte and the attribute in the high byte. One row down, the
      // character code moves on by 7, so every cell differs from the one below it; the scrolling
      // case relies on this.
      machine.video.WriteWord(CellOffset(row, column),
                              static_cast<std::uint16_t>((row * 7 + column) % 256 | ((row + column) % 128) << 8));
    }
  }
  // Set up the driver before function 1 shows the pointer. The pointer cases start from a visible
  // pointer, so hiding or moving it has a cell to restore.
  testing::SetUpDriver(machine);
  MouseRegisters show{0x01};
  machine.Int33(show);
}

// Function 4 takes the position in units of 8 to a cell, counted from 0: row 20, column 40 becomes
// x 312, y 152.
void MovePointer(Machine& machine, int row, int column) {
  MouseRegisters move{0x04, 0, static_cast<std::uint16_t>(8 * (column - 1)), static_cast<std::uint16_t>(8 * (row - 1))};
  machine.Int33(move);
}

TEST(ShownPictureTest, DrawsOnlyTheCellsThatChangedAndEqualsTheWholeRender) {
  auto line = [](int row) { return 14 * (row - 1); };
  const std::vector<PixelRows> whole = {{0, PictureHeight}};
  struct Case {
    const char* what;
    std::function<void(Machine&)> change;
    // The runs Update must return, from top to bottom; neighbouring changed rows are joined into
    // one run.
    std::vector<PixelRows> runs;
  };
  // Three kinds of change: those that leave the picture as it was give no runs, those to cells or
  // the pointer give the rows they touch, and those to something shared by many cells, such as
  // colours, border or font, give the whole picture.
  const std::vector<Case> cases = {
      {"nothing", [](Machine&) {}, {}},
      {"a cell written with the word it has",
       [](Machine& m) { m.video.WriteWord(CellOffset(5, 5), m.video.ReadWord(CellOffset(5, 5))); },
       {}},
      {"the text cursor moved", [](Machine& m) { m.bios.SetCursorPosition(10, 10); }, {}},
      {"a DAC entry no colour shows", [](Machine& m) { m.Out(0x3C8, 200); m.Out(0x3C9, 63); }, {}},
      {"one cell", [](Machine& m) { m.video.WriteWord(CellOffset(5, 80), 0x1F41); }, {{line(5), 14}}},
      {"only an attribute", [](Machine& m) { m.video.WriteByte(CellOffset(28, 1) + 1, 0x4E); }, {{line(28), 14}}},
      {"rows 3, 4 and 10",
       [](Machine& m) {
         m.video.WriteWord(CellOffset(3, 40), 0x1F41);
         m.video.WriteWord(CellOffset(4, 2), 0x1F42);
         m.video.WriteWord(CellOffset(4, 79), 0x1F43);
         m.video.WriteWord(CellOffset(10, 1), 0x1F44);
       },
       {{line(3), 28}, {line(10), 14}}},
      {"the pointer moved, its old and new cell",
       [](Machine& m) { MovePointer(m, 20, 40); },
       {{line(3), 14}, {line(20), 14}}},
      {"the pointer moved within its cell",
       [](Machine& m) {
         // x 5, y 21 is still row 3, column 1, since 21 / 8 is 2 counted from 0.
         MouseRegisters move{0x04, 0, 5, 21};
         m.Int33(move);
       },
       {}},
      {"the pointer hidden", [](Machine& m) { MouseRegisters hide{0x02}; m.Int33(hide); }, {{line(3), 14}}},
      {"the cell under the pointer written",
       [](Machine& m) { m.video.WriteWord(CellOffset(3, 1), 0x2E58); },
       {{line(3), 14}}},
      {"the screen scrolled up a row, the last one kept",
       [](Machine& m) {
         // Going from the top down, each row is read before it is overwritten. The last row stays
         // as it was, so its lines are not in the run.
         for (int row = 1; row < ScreenRows; ++row) {
           for (int column = 1; column <= ScreenColumns; ++column) {
             m.video.WriteWord(CellOffset(row, column), m.video.ReadWord(CellOffset(row + 1, column)));
           }
         }
       },
       {{0, 14 * (ScreenRows - 1)}}},
      {"a DAC entry a colour shows", [](Machine& m) { m.Out(0x3C8, 1); m.Out(0x3C9, 63); }, whole},
      {"a palette register", [](Machine& m) { m.bios.SetPaletteRegister(2, 0x3F); }, whole},
      {"the border", [](Machine& m) { m.bios.SetBorder(9); }, whole},
      {"one glyph",
       [](Machine& m) {
         const std::vector<std::uint8_t> glyph(14, 0xAA);
         m.bios.LoadUserGlyphs(glyph, 14, 0, 1, 0x41);
       },
       whole},
      {"mode 3 set again: 25 rows of 16 lines", [](Machine& m) { m.bios.SetMode3(); }, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh machine and picture for each case, so no change carries over into the next.
    Machine machine{MachineConfig{}};
    FillScreen(machine);
    ShownPicture shown;
    // This first update is the base for the next one; without it the runs below would not show the
    // change alone.
    ASSERT_EQ(shown.Update(machine), whole) << "the first picture is drawn whole";
    c.change(machine);
    // Update both redraws and reports, so it must come before Pixels is compared.
    const std::vector<PixelRows> runs = shown.Update(machine);
    EXPECT_EQ(runs, c.runs) << "drawn:" << Runs(runs) << ", expected:" << Runs(c.runs);
    EXPECT_EQ(DifferenceFromWholeRender(machine, shown.Pixels()), "");
    EXPECT_EQ(shown.Update(machine), std::vector<PixelRows>{}) << "a second update with no change drew again";
  }

  Machine machine{MachineConfig{}};
  FillScreen(machine);
  ShownPicture shown;
  shown.Update(machine);
  // The machine is unchanged here, so only Forget can cause the whole picture to be drawn again.
  shown.Forget();
  EXPECT_EQ(shown.Update(machine), whole) << "after Forget";
}

// The program itself at work, the mouse among it: at every poll the picture is the whole render.
TEST(ShownPictureTest, EqualsTheWholeRenderAtEveryPollOfARun) {
  class CheckingHost : public InputHost {
   public:
    explicit CheckingHost(std::vector<InputEvent> events) : events_(std::move(events)) {}
    void Poll(Machine& machine, PollKind kind) override {
      // Update and comparison come before the events are passed on, because input such as a
      // pointer move may change the machine, and both pictures must be of the same state.
      const std::vector<PixelRows> runs = shown_.Update(machine);
      for (const PixelRows& run : runs) drawn_lines += run.count;
      ++polls;
      if (std::string difference = DifferenceFromWholeRender(machine, shown_.Pixels()); !difference.empty()) {
        ADD_FAILURE() << "at poll " << polls << ": " << difference;
      }
      events_.Poll(machine, kind);
    }
    int polls = 0;
    long drawn_lines = 0;

   private:
    HeadlessHost events_;
    // Kept for the whole run, so a cell missed at one poll still shows as wrong at later ones
    // until it is redrawn.
    ShownPicture shown_;
  };
  auto events = ParseEvents(
      "Down Down move:12,30 click:5,10 PgDn Down Down Up move:20,60 move:21,60 End Home Esc Down Enter Esc Esc");
  ASSERT_TRUE(std::holds_alternative<std::vector<InputEvent>>(events));
  Machine machine(MakeMachineConfig(MAGAZIN_FIXTURES "/klein", "magazin", true));
  CheckingHost host(std::get<std::vector<InputEvent>>(events));
  machine.SetHost(&host);
  RunProgramOn(machine);
  // The limit below is a quarter of a picture for each poll on average. The first update alone
  // draws a whole one, so a run of four polls or fewer could not meet it.
  EXPECT_GT(host.polls, 20);
  // Most polls find little or nothing changed: far fewer lines drawn than a whole picture each.
  EXPECT_LT(host.drawn_lines, static_cast<long>(host.polls) * PictureHeight / 4);
}

}  // namespace
}  // namespace magazin
