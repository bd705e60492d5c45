// Where the picture lies in the window, and which cell a point of the window is over.
#pragma once

#include <optional>

namespace magazin {

struct Size {
  int w = 0, h = 0;
};

// The picture's rectangle in the drawable, in pixels. Shown as it is, it is scaled by the whole
// factor scale_x == scale_y; 0 only when even 1 does not fit, and the picture is shrunk to fit.
// Shown at 4:3, scale_x and scale_y are the whole factors of the sharp first step, each the
// largest that does not pass the rectangle (at least 1), and the rest is a smooth scale.
struct Viewport {
  int x = 0, y = 0, w = 0, h = 0;
  int scale_x = 0, scale_y = 0;
  bool operator==(const Viewport&) const = default;
};

// The picture's place in a drawable of `output` pixels, centred; `aspect` shows it at 4:3.
Viewport ComputeViewport(Size output, bool aspect);

struct Cell {
  int row = 0, column = 0;  // from 1
  bool operator==(const Cell&) const = default;
};

// The cell under a point of the window, given in the window's own coordinates (`window` big);
// the drawable can have more pixels than that (HiDPI). Nothing outside the picture. Rows are
// `char_height` scan lines high; the scan lines below the last whole row belong to that row.
std::optional<Cell> CellAt(int x_window, int y_window, Size window, Size output, const Viewport& viewport,
                           int char_height);

// The longest side a drawable may have: the picture at 8192 pixels is over eleven times its size,
// and a frame that large takes 256 MB already; past it the window is shrunk.
inline constexpr int MaxDrawableSide = 8192;

// The size, in the window's own coordinates, of a window now `window` big with a drawable of
// `pixels`, at which no side of the drawable passes MaxDrawableSide; `window` where it fits.
Size CappedWindowSize(Size window, Size pixels);

// The window's size at a whole factor (from 1): the picture `factor` times, or with `aspect`
// 4:3 as a VGA monitor shows it, `factor` times its 400 lines high (at 1, 720 x 540, so that no
// column is lost). At 1 it is also the smallest the window may be.
Size WindowSizeAt(int factor, bool aspect);

// The largest factor at which the window fits into `room`, at least 1.
int FactorFitting(Size room, bool aspect);

// The window's first factor: the largest at which it fits into 80 % of the usable part of the
// display (a window that fills the display hides what else is on it), at least 1.
int StartFactor(Size usable, bool aspect);

// The factor Ctrl+Plus (`step` 1) or Ctrl+Minus (-1) goes to from a window now `window` big: one
// past the largest whole factor the window holds, down to 1 and up to the largest that fits the
// usable display; Ctrl+0 (`step` 0) goes back to the first factor.
int ZoomedFactor(Size window, int step, Size usable, bool aspect);

}  // namespace magazin
