// The picture's place in the window at whole factors and at 4:3, and the cell under a point.
#include "host/window/viewport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace magazin {
namespace {

std::string Show(const Viewport& v) {
  return std::to_string(v.x) + "," + std::to_string(v.y) + " " + std::to_string(v.w) + "x" + std::to_string(v.h) +
         " *" + std::to_string(v.scale_x) + "," + std::to_string(v.scale_y);
}

TEST(ViewportTest, LargestWholeFactorCentred) {
  struct Case {
    Size output;
    Viewport expected;
  };
  const Case cases[] = {
      {{720, 400}, {0, 0, 720, 400, 1, 1}},
      {{1439, 799}, {359, 199, 720, 400, 1, 1}},
      {{1440, 800}, {0, 0, 1440, 800, 2, 2}},
      {{1600, 900}, {80, 50, 1440, 800, 2, 2}},
      {{3000, 800}, {780, 0, 1440, 800, 2, 2}},   // the height decides
      {{2160, 1300}, {0, 50, 2160, 1200, 3, 3}},  // the width decides
      {{640, 480}, {0, 62, 640, 355, 0, 0}},      // too small even once: shrunk to fit
      {{0, 0}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(ComputeViewport(c.output, false)), Show(c.expected)) << c.output.w << "x" << c.output.h;
  }
}

TEST(ViewportTest, FourToThreeWithTheSharpFactorsBelowIt) {
  struct Case {
    Size output;
    Viewport expected;
  };
  const Case cases[] = {
      {{800, 600}, {0, 0, 800, 600, 1, 1}},
      {{720, 540}, {0, 0, 720, 540, 1, 1}},
      {{1440, 800}, {186, 0, 1067, 800, 1, 2}},
      {{1440, 1080}, {0, 0, 1440, 1080, 2, 2}},
      {{1000, 1000}, {0, 125, 1000, 750, 1, 1}},
      {{2880, 1600}, {373, 0, 2133, 1600, 2, 4}},
      {{600, 400}, {33, 0, 533, 400, 1, 1}},      // smaller than the picture: the first step is once
  };
  for (const Case& c : cases) {
    Viewport v = ComputeViewport(c.output, true);
    EXPECT_EQ(Show(v), Show(c.expected)) << c.output.w << "x" << c.output.h;
    EXPECT_LE(v.x + v.w, c.output.w);
    EXPECT_LE(v.y + v.h, c.output.h);
  }
}

TEST(ViewportTest, CellUnderAPointAtTheEdgesOfCellsAndPicture) {
  // Twice the picture in a 1600 x 900 drawable: the picture starts at (80, 50), each cell is
  // 18 x 28 pixels, the border's 8 scan lines lie below row 28.
  const Size drawable{1600, 900};
  const Viewport viewport = ComputeViewport(drawable, false);
  struct Case {
    Size window;  // in the window's own coordinates; half the drawable on a HiDPI screen
    int x, y;
    std::optional<Cell> expected;
  };
  const Case cases[] = {
      {drawable, 79, 50, std::nullopt},
      {drawable, 80, 49, std::nullopt},
      {drawable, 80, 50, Cell{1, 1}},
      {drawable, 97, 77, Cell{1, 1}},
      {drawable, 98, 78, Cell{2, 2}},
      {drawable, 1519, 833, Cell{28, 80}},
      {drawable, 1519, 849, Cell{28, 80}},  // the border counts to the last row
      {drawable, 1520, 849, std::nullopt},
      {drawable, 1519, 850, std::nullopt},
      {drawable, -1, 100, std::nullopt},
      {drawable, 1600, 100, std::nullopt},
      {{800, 450}, 39, 25, std::nullopt},    // pixels 78 and 79
      {{800, 450}, 40, 25, Cell{1, 1}},      // pixels 80 and 81
      {{800, 450}, 48, 38, Cell{1, 1}},      // pixels 96 and 97, 76 and 77
      {{800, 450}, 49, 39, Cell{2, 2}},
      {{800, 450}, 759, 416, Cell{28, 80}},
      {{800, 450}, 760, 416, std::nullopt},
      {{800, 450}, 759, 425, std::nullopt},  // pixels 850 and 851
  };
  for (const Case& c : cases) {
    std::optional<Cell> cell = CellAt(c.x, c.y, c.window, drawable, viewport, 14);
    std::string where = std::to_string(c.x) + "," + std::to_string(c.y) + " in " + std::to_string(c.window.w);
    ASSERT_EQ(cell.has_value(), c.expected.has_value()) << where;
    if (cell) {
      EXPECT_EQ(*cell, *c.expected) << where << ": " << cell->row << "," << cell->column;
    }
  }
}

TEST(ViewportTest, CellsFollowTheCharacterHeightAndTheFourToThreeRectangle) {
  // Mode 3's own 16 lines: 25 rows; the last covers the whole picture's bottom.
  const Viewport once = ComputeViewport({720, 400}, false);
  EXPECT_EQ(CellAt(0, 399, {720, 400}, {720, 400}, once, 16), (Cell{25, 1}));
  EXPECT_EQ(CellAt(719, 384, {720, 400}, {720, 400}, once, 16), (Cell{25, 80}));
  EXPECT_EQ(CellAt(719, 383, {720, 400}, {720, 400}, once, 16), (Cell{24, 80}));
  // At 4:3 in 1440 x 800: 1067 x 800 from x 186; a cell is 13.3 pixels wide.
  const Viewport aspect = ComputeViewport({1440, 800}, true);
  EXPECT_EQ(CellAt(185, 0, {1440, 800}, {1440, 800}, aspect, 14), std::nullopt);
  EXPECT_EQ(CellAt(186, 0, {1440, 800}, {1440, 800}, aspect, 14), (Cell{1, 1}));
  EXPECT_EQ(CellAt(199, 27, {1440, 800}, {1440, 800}, aspect, 14), (Cell{1, 1}));
  EXPECT_EQ(CellAt(200, 28, {1440, 800}, {1440, 800}, aspect, 14), (Cell{2, 2}));
  EXPECT_EQ(CellAt(1252, 799, {1440, 800}, {1440, 800}, aspect, 14), (Cell{28, 80}));
  EXPECT_EQ(CellAt(1253, 799, {1440, 800}, {1440, 800}, aspect, 14), std::nullopt);
}

// The first size is the largest whole factor that fits 80 % of the usable display; never
// smaller than once.
TEST(ViewportTest, WindowStartsAtTheLargestFactorThatFitsMostOfTheDisplay) {
  struct Case {
    Size usable;
    bool aspect;
    Size expected;
  };
  const Case cases[] = {
      {{1920, 1050}, false, {1440, 800}}, {{1800, 1000}, false, {1440, 800}}, {{1799, 1000}, false, {720, 400}},
      {{1800, 999}, false, {720, 400}},   {{3840, 2160}, false, {2880, 1600}}, {{7680, 4320}, false, {5760, 3200}},
      {{1366, 768}, false, {720, 400}},   {{640, 480}, false, {720, 400}},     {{0, 0}, false, {720, 400}},
      {{1920, 1050}, true, {1067, 800}},  {{3840, 2160}, true, {2133, 1600}}, {{1366, 768}, true, {720, 540}},
      {{0, 0}, true, {720, 540}},         {{20000, 20000}, false, {7920, 4400}},
  };
  for (const Case& c : cases) {
    const Size size = WindowSizeAt(StartFactor(c.usable, c.aspect), c.aspect);
    EXPECT_EQ(size.w, c.expected.w) << c.usable.w << "x" << c.usable.h << (c.aspect ? " 4:3" : "");
    EXPECT_EQ(size.h, c.expected.h) << c.usable.w << "x" << c.usable.h << (c.aspect ? " 4:3" : "");
  }
}

// Ctrl+Plus and Ctrl+Minus step from the factor the window holds, between once and the largest
// that fits the display; Ctrl+0 goes back to the first factor.
TEST(ViewportTest, ZoomStepsByWholeFactorsWithinTheDisplay) {
  struct Case {
    Size window;
    int step;
    Size usable;
    bool aspect;
    int expected;
  };
  const Case cases[] = {
      {{1440, 800}, 1, {3840, 2160}, false, 3},  {{1440, 800}, -1, {3840, 2160}, false, 1},
      {{720, 400}, -1, {3840, 2160}, false, 1},  {{3600, 2000}, 1, {3840, 2160}, false, 5},
      {{3600, 2000}, 1, {3600, 2000}, false, 5}, {{3600, 2000}, 1, {3599, 2000}, false, 4},
      {{1500, 900}, -1, {3840, 2160}, false, 2},  // dragged past twice: Minus goes to twice
      {{1500, 900}, 1, {3840, 2160}, false, 3},   {{1000, 1000}, 0, {3840, 2160}, false, 4},
      {{720, 400}, 1, {0, 0}, false, 2},          {{1067, 800}, 1, {3840, 2160}, true, 3},
      {{1067, 800}, -1, {3840, 2160}, true, 1},   {{720, 540}, 1, {1366, 768}, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomedFactor(c.window, c.step, c.usable, c.aspect), c.expected)
        << c.window.w << "x" << c.window.h << " step " << c.step << " on " << c.usable.w << "x" << c.usable.h
        << (c.aspect ? " 4:3" : "");
  }
}

// The drawable's sides stop at 8192 pixels, each on its own, through the window's own points.
TEST(ViewportTest, AWindowPastTheDrawableCapShrinksToIt) {
  struct Case {
    Size window, pixels;
    Size expected;
  };
  const Case cases[] = {
      {{8192, 8192}, {8192, 8192}, {8192, 8192}},     {{8193, 400}, {8193, 400}, {8192, 400}},
      {{32767, 32767}, {32767, 32767}, {8192, 8192}}, {{720, 32767}, {720, 32767}, {720, 8192}},
      {{5000, 5000}, {10000, 10000}, {4096, 4096}},  // HiDPI: two pixels a point
      {{4096, 4096}, {8192, 8192}, {4096, 4096}},     {{0, 0}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Size size = CappedWindowSize(c.window, c.pixels);
    EXPECT_EQ(size.w, c.expected.w) << c.window.w << "x" << c.window.h << " at " << c.pixels.w << "x" << c.pixels.h;
    EXPECT_EQ(size.h, c.expected.h) << c.window.w << "x" << c.window.h << " at " << c.pixels.w << "x" << c.pixels.h;
  }
}

}  // namespace
}  // namespace magazin
