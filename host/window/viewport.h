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

// The window's first size: twice the picture where the usable part of the display has room,
// else once; 4:3 as a VGA monitor shows it with `aspect`.
Size StartWindowSize(Size usable, bool aspect);

}  // namespace magazin
