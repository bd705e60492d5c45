// The picture the window's texture holds, brought up to date by drawing only the cells that changed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/bios_video.h"
#include "platform/machine.h"
#include "platform/vga_picture.h"

namespace magazin {

// Scan lines of the picture, from the top.
struct PixelRows {
  int first = 0, count = 0;
  bool operator==(const PixelRows&) const = default;
};

class ShownPicture {
 public:
  // Brings the picture up to what the machine shows and gives the scan lines that changed, in
  // runs from the top. A cell is drawn again when the word it shows changed, the pointer laid
  // over it (so the pointer's old and new cell both); everything is drawn again when the glyphs,
  // their height, a colour the screen can show or the border changed, or after Forget.
  std::vector<PixelRows> Update(const Machine& machine);
  // The texture lost what it held: the next update draws the whole picture.
  void Forget() { basis_.reset(); }
  const Picture& Pixels() const { return picture_; }

 private:
  // What every cell's pixels depend on apart from its own word.
  struct Basis {
    int char_height = 0;
    std::array<Rgb, 16> colours{};
    Rgb border{};
    FontMemory font{};
    bool operator==(const Basis&) const = default;
  };

  Picture picture_;
  std::optional<Basis> basis_;
  std::vector<std::uint16_t> words_;  // the word each shown cell shows, row by row
};

}  // namespace magazin
