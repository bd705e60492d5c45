// What the terminal shows of the PC: the text screen with the mouse pointer laid over it, its
// colours, and where it sits on a terminal larger than the screen.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga_picture.h"
#include "platform/video_memory.h"

namespace magazin {

class Machine;

struct FrameCell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const FrameCell&) const = default;
};

struct ScreenFrame {
  int columns = ScreenColumns, rows = ScreenRows;  // the terminal's size
  int shown_rows = ScreenRows;                     // the rows of the text mode; below them, the border
  // The rows of `cells` the terminal shows, from its top: all of the screen, or on a terminal
  // with fewer rows a window of the screen's rows, laid into the first ones (host/terminal/viewport).
  int window_rows = ScreenRows;
  std::array<FrameCell, ScreenRows * ScreenColumns> cells{};
  std::array<Rgb, 16> colours{};  // what colour index n of an attribute shows
  Rgb border{};

  // Row and column from 0.
  FrameCell& At(int row, int column) { return cells[static_cast<std::size_t>(row * ScreenColumns + column)]; }
  const FrameCell& At(int row, int column) const {
    return cells[static_cast<std::size_t>(row * ScreenColumns + column)];
  }
  bool Fits() const { return columns >= ScreenColumns && rows >= window_rows; }
};

// The screen is centred: this many terminal columns lie left of it, this many rows above it.
constexpr int ScreenLeft(int terminal_columns) {
  return terminal_columns > ScreenColumns ? (terminal_columns - ScreenColumns) / 2 : 0;
}
constexpr int ScreenTop(int terminal_rows) { return terminal_rows > ScreenRows ? (terminal_rows - ScreenRows) / 2 : 0; }

// The picture of the machine's screen for a terminal of this size: video memory with the
// software text pointer over the cell under the mouse while the pointer is shown (INT 33h
// function 0Ah), the colours through palette registers and DAC, the border from its DAC entry.
// Without `pointer`, video memory alone: where the mouse is, is not known.
ScreenFrame CaptureFrame(const Machine& machine, int columns, int rows, bool pointer = true);

// Where a terminal cell (from 1) lies for the mouse driver: 8 units a cell, from the screen's
// top left corner; `inside` is false for a cell of the border around the screen.
struct PointerPlace {
  int x_driver = 0, y_driver = 0;
  bool inside = false;
};
PointerPlace PlaceOf(int column, int row, int terminal_columns, int terminal_rows);

}  // namespace magazin
