// Whether pixels show a picture: the picture at a viewport, each of its pixels scale_x by scale_y,
// black around it.
#pragma once

#include <functional>
#include <string>

#include "host/window/viewport.h"
#include "platform/vga_picture.h"

namespace magazin::testing {

// Empty when `shown` (a drawable of `size`, read pixel by pixel) holds `picture` at `v` and
// black elsewhere; else the first five pixels that differ, each with what it should be.
inline std::string PictureDifference(const Picture& picture, const Viewport& v, Size size,
                                     const std::function<Rgb(int x, int y)>& shown) {
  auto text = [](const Rgb& rgb) {
    return std::to_string(rgb.red) + " " + std::to_string(rgb.green) + " " + std::to_string(rgb.blue);
  };
  std::string difference;
  int wrong = 0;
  for (int y = 0; y < size.h && wrong < 5; ++y) {
    for (int x = 0; x < size.w && wrong < 5; ++x) {
      const bool inside = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
      const Rgb expected = inside ? picture.At((x - v.x) / v.scale_x, (y - v.y) / v.scale_y) : Rgb{};
      const Rgb got = shown(x, y);
      if (got == expected) continue;
      ++wrong;
      difference += "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + text(got) + ", not " +
                    text(expected) + "\n";
    }
  }
  return difference;
}

// The same for a whole picture shown as it is.
inline std::string PictureDifference(const Picture& picture, const Picture& shown) {
  return PictureDifference(picture, Viewport{0, 0, PictureWidth, PictureHeight, 1, 1},
                           Size{PictureWidth, PictureHeight}, [&](int x, int y) { return shown.At(x, y); });
}

}  // namespace magazin::testing
