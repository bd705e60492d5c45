// Draws the desktop icon, a floppy disk with a page of an article standing out of it, as a PNG of
// the size asked for. The shapes are icon.svg's, on its grid of 64 x 64, painted in the same order;
// each pixel is the mean of 8 x 8 samples, so that edges are smooth at every size.
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int Grid = 64;
constexpr int Samples = 8;
constexpr int SmallestIcon = 16;
constexpr int LargestIcon = 512;

struct Colour {
  std::uint8_t red, green, blue;
};
struct Point {
  double x, y;
};
// A convex polygon in grid units, its corners clockwise on the screen (y downwards).
struct Shape {
  std::vector<Point> corners;
  Colour colour;
};

constexpr Colour PageEdge{0x4a, 0x4a, 0x52}, Paper{0xf4, 0xf1, 0xe6}, Heading{0xb0, 0x28, 0x28},
    TextLine{0x6a, 0x6a, 0x72}, DiskEdge{0x14, 0x1f, 0x4a}, Disk{0x2a, 0x3f, 0x8f},
    ShutterEdge{0x8a, 0x8e, 0x96}, Shutter{0xc9, 0xcc, 0xd2}, Label{0xfb, 0xfb, 0xf5};

Shape Rect(double x, double y, double w, double h, Colour colour) {
  return {{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, colour};
}

std::vector<Shape> IconShapes() {
  return {
      Rect(21, 2, 38, 44, PageEdge),
      Rect(22, 3, 36, 42, Paper),
      Rect(27, 8, 20, 3, Heading),
      Rect(27, 14, 26, 2, TextLine),
      Rect(27, 19, 26, 2, TextLine),
      Rect(27, 24, 18, 2, TextLine),
      Rect(27, 29, 26, 2, TextLine),
      Rect(27, 34, 26, 2, TextLine),
      Rect(27, 39, 20, 2, TextLine),
      {{{3, 19}, {41, 19}, {47, 25}, {47, 62}, {3, 62}}, DiskEdge},
      {{{4.5, 20.5}, {40.4, 20.5}, {45.5, 25.6}, {45.5, 60.5}, {4.5, 60.5}}, Disk},
      Rect(14, 20.5, 22, 14, ShutterEdge),
      Rect(15, 20.5, 20, 13, Shutter),
      Rect(27, 23, 5, 8, DiskEdge),
      Rect(10, 40, 30, 18, Label),
      Rect(14, 44, 22, 2, Heading),
      Rect(14, 49, 22, 2, TextLine),
      Rect(14, 53, 14, 2, TextLine),
  };
}

bool Inside(const Shape& shape, Point p) {
  const std::size_t n = shape.corners.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = shape.corners[i], b = shape.corners[(i + 1) % n];
    if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0) return false;
  }
  return true;
}

// The icon as RGBA rows, each sample taking the colour of the last shape over it.
std::vector<std::uint8_t> Draw(int size) {
  const std::vector<Shape> shapes = IconShapes();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  const double step = double(Grid) / size / Samples;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::array<int, 3> sum{};
      int covered = 0;
      for (int sy = 0; sy < Samples; ++sy) {
        for (int sx = 0; sx < Samples; ++sx) {
          const Point p{(x * Samples + sx + 0.5) * step, (y * Samples + sy + 0.5) * step};
          const Shape* top = nullptr;
          for (const Shape& shape : shapes) {
            if (Inside(shape, p)) top = &shape;
          }
          if (top == nullptr) continue;
          sum[0] += top->colour.red;
          sum[1] += top->colour.green;
          sum[2] += top->colour.blue;
          ++covered;
        }
      }
      std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
      if (covered == 0) continue;
      // Colours unpremultiplied: the mean of the covered samples, the coverage as alpha.
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>((sum[static_cast<std::size_t>(c)] + covered / 2) / covered);
      pixel[3] = static_cast<std::uint8_t>((covered * 255 + Samples * Samples / 2) / (Samples * Samples));
    }
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < SmallestIcon || size > LargestIcon) {
    std::cerr << "Aufruf: magazin-icon GRÖSSE DATEI.png (GRÖSSE von 16 bis 512)\n";
    return 2;
  }
  const std::vector<std::uint8_t> pixels = Draw(size);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&image, argv[2], 0, pixels.data(), 0, nullptr) == 0) {
    std::cerr << "magazin-icon: Die Datei " << argv[2] << " kann nicht geschrieben werden.\n";
    return 1;
  }
  return 0;
}
