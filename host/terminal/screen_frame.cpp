// What the terminal shows of the PC: the text screen with the mouse pointer laid over it, its
// colours, and where it sits on a terminal larger than the screen.
#include "host/terminal/screen_frame.h"

#include <algorithm>

#include "platform/machine.h"

namespace magazin {

ScreenFrame CaptureFrame(const Machine& machine, int columns, int rows, bool pointer) {
  ScreenFrame frame;
  frame.columns = columns;
  frame.rows = rows;
  frame.shown_rows = std::clamp(machine.bios.Rows(), 0, ScreenRows);
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      const std::uint16_t word = pointer ? ShownCellWord(machine, row + 1, column + 1)
                                         : machine.video.ReadWord(CellOffset(row + 1, column + 1));
      frame.At(row, column) = {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
    }
  }
  for (int n = 0; n < 16; ++n) frame.colours[static_cast<std::size_t>(n)] = ColourOf(machine, n);
  frame.border = BorderColour(machine);
  return frame;
}

PointerPlace PlaceOf(int column, int row, int terminal_columns, int terminal_rows) {
  const int screen_column = column - ScreenLeft(terminal_columns);  // from 1
  const int screen_row = row - ScreenTop(terminal_rows);
  PointerPlace place;
  place.inside = screen_column >= 1 && screen_column <= ScreenColumns && screen_row >= 1 && screen_row <= ScreenRows;
  place.x_driver = DriverUnitsPerCell * (std::clamp(screen_column, 1, ScreenColumns) - 1);
  place.y_driver = DriverUnitsPerCell * (std::clamp(screen_row, 1, ScreenRows) - 1);
  return place;
}

}  // namespace magazin
