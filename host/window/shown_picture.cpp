// The picture the window's texture holds, brought up to date by drawing only the cells that changed.
#include "host/window/shown_picture.h"

namespace magazin {

// Compares the screen with the words and basis kept from the last call and draws into the kept
// picture only where they differ. Since what is kept is overwritten on the way, a run returned
// once is not reported again, so the caller must take over every one.
std::vector<PixelRows> ShownPicture::Update(const Machine& machine) {
  Basis basis;
  basis.char_height = machine.bios.CharHeight();
  for (int n = 0; n < 16; ++n) basis.colours[static_cast<std::size_t>(n)] = ColourOf(machine, n);
  basis.border = BorderColour(machine);
  basis.font = machine.bios.Font();
  const int rows = machine.bios.Rows();
  const auto cells = static_cast<std::size_t>(rows * ScreenColumns);

  // An empty basis_, as at first or after Forget, equals no basis, so this branch also fills
  // words_ before the row loop indexes it.
  if (basis != basis_ || words_.size() != cells) {
    RenderPicture(machine, picture_);
    basis_ = basis;
    words_.resize(cells);
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= ScreenColumns; ++column) {
        words_[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)] = ShownCellWord(machine, row, column);
      }
    }
    return {{0, PictureHeight}};
  }

  std::vector<PixelRows> changed;
  const int height = basis.char_height;
  for (int row = 1; row <= rows; ++row) {
    std::uint16_t* shown = &words_[static_cast<std::size_t>((row - 1) * ScreenColumns)];
    // Columns count from 1, so 0 means no change; changes in columns 5 and 9 redraw 5 to 9.
    int first = 0, last = 0;
    for (int column = 1; column <= ScreenColumns; ++column) {
      const std::uint16_t word = ShownCellWord(machine, row, column);
      if (word == shown[column - 1]) continue;
      shown[column - 1] = word;
      if (first == 0) first = column;
      last = column;
    }
    if (first == 0) continue;
    RenderCells(machine, picture_, row, first, last);
    // Rows next to each other go up as one run.
    if (!changed.empty() && changed.back().first + changed.back().count == (row - 1) * height) {
      // At height 16, changed rows 3 and 4 make one run: first 32, count 32.
      changed.back().count += height;
    } else {
      changed.push_back({(row - 1) * height, height});
    }
  }
  return changed;
}

}  // namespace magazin
