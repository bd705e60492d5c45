// Where the picture lies in the window, and which cell a point of the window is over.
#include "host/window/viewport.h"

#include <algorithm>
#include <cstdint>

#include "platform/vga_picture.h"

namespace magazin {

Viewport ComputeViewport(Size output, bool aspect) {
  if (output.w <= 0 || output.h <= 0) return {};
  Viewport viewport;
  if (aspect) {
    // The largest 4:3 rectangle that fits, its other side rounded to the nearest pixel.
    if (output.w * 3 >= output.h * 4) {
      viewport.h = output.h;
      viewport.w = (4 * output.h + 1) / 3;
    } else {
      viewport.w = output.w;
      viewport.h = (3 * output.w + 2) / 4;
    }
    viewport.scale_x = std::max(1, viewport.w / PictureWidth);
    viewport.scale_y = std::max(1, viewport.h / PictureHeight);
  } else {
    int scale = std::min(output.w / PictureWidth, output.h / PictureHeight);
    if (scale >= 1) {
      viewport.w = PictureWidth * scale;
      viewport.h = PictureHeight * scale;
    } else if (output.w * PictureHeight <= output.h * PictureWidth) {
      viewport.w = output.w;
      viewport.h = std::max(1, output.w * PictureHeight / PictureWidth);
    } else {
      viewport.h = output.h;
      viewport.w = std::max(1, output.h * PictureWidth / PictureHeight);
    }
    viewport.scale_x = viewport.scale_y = scale;
  }
  viewport.x = (output.w - viewport.w) / 2;
  viewport.y = (output.h - viewport.h) / 2;
  return viewport;
}

std::optional<Cell> CellAt(int x_window, int y_window, Size window, Size output, const Viewport& viewport,
                           int char_height) {
  if (x_window < 0 || y_window < 0 || x_window >= window.w || y_window >= window.h) return std::nullopt;
  if (viewport.w <= 0 || viewport.h <= 0 || char_height <= 0) return std::nullopt;
  // The drawable pixel under the middle of the window's point.
  const auto x_pixel = static_cast<int>((2 * std::int64_t{x_window} + 1) * output.w / (2 * std::int64_t{window.w}));
  const auto y_pixel = static_cast<int>((2 * std::int64_t{y_window} + 1) * output.h / (2 * std::int64_t{window.h}));
  if (x_pixel < viewport.x || x_pixel >= viewport.x + viewport.w) return std::nullopt;
  if (y_pixel < viewport.y || y_pixel >= viewport.y + viewport.h) return std::nullopt;
  const auto x_picture = static_cast<int>(std::int64_t{x_pixel - viewport.x} * PictureWidth / viewport.w);
  const auto y_picture = static_cast<int>(std::int64_t{y_pixel - viewport.y} * PictureHeight / viewport.h);
  const int rows = std::max(1, PictureHeight / char_height);
  return Cell{std::min(y_picture / char_height + 1, rows), x_picture / CellWidth + 1};
}

Size CappedWindowSize(Size window, Size pixels) {
  // Through the drawable's pixels a window point has (more than one with HiDPI).
  auto capped = [](int window_side, int pixel_side) {
    if (pixel_side <= MaxDrawableSide || window_side <= 0) return window_side;
    return std::max(1, static_cast<int>(std::int64_t{window_side} * MaxDrawableSide / pixel_side));
  };
  return {capped(window.w, pixels.w), capped(window.h, pixels.h)};
}

Size WindowSizeAt(int factor, bool aspect) {
  factor = std::max(1, factor);
  if (!aspect) return {PictureWidth * factor, PictureHeight * factor};
  if (factor == 1) return {PictureWidth, (3 * PictureWidth + 2) / 4};
  return {(4 * factor * PictureHeight + 1) / 3, factor * PictureHeight};
}

int FactorFitting(Size room, bool aspect) {
  // No larger than the drawable may be, whatever the room.
  room = {std::min(room.w, MaxDrawableSide), std::min(room.h, MaxDrawableSide)};
  int factor = 1;
  while (true) {
    const Size next = WindowSizeAt(factor + 1, aspect);
    if (next.w > room.w || next.h > room.h) return factor;
    ++factor;
  }
}

int StartFactor(Size usable, bool aspect) {
  return FactorFitting({usable.w * 4 / 5, usable.h * 4 / 5}, aspect);
}

int ZoomedFactor(Size window, int step, Size usable, bool aspect) {
  if (step == 0) return StartFactor(usable, aspect);
  // A display that does not tell its size bounds the window only by what it may draw.
  if (usable.w <= 0 || usable.h <= 0) usable = {MaxDrawableSide, MaxDrawableSide};
  const int now = FactorFitting(window, aspect);
  // A window that holds exactly its factor's size zooms from it; one dragged larger than it, from
  // the size it shows (Minus goes to that, Plus past it).
  const Size exact = WindowSizeAt(now, aspect);
  const bool at_size = exact.w == window.w && exact.h == window.h;
  const int target = step > 0 ? now + 1 : (at_size ? now - 1 : now);
  return std::clamp(target, 1, std::max(FactorFitting(usable, aspect), 1));
}

}  // namespace magazin
