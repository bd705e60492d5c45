// Writing text and colour straight into the cells of video memory.
#include "program/screen/cells.h"

#include "program/core/pgm_ctr.h"
#include "platform/machine.h"
#include "platform/runtime_error.h"

namespace magazin {

namespace {

// A text longer than the screen still gets a column: 81 characters give (80 - 81) / 2 = 0, not -1,
// and 10 characters give 35.
std::int32_t StartColumn(std::int16_t column, std::size_t length) {
  if (column >= 1) return column;
  // Centred; integer division truncates towards zero, as the original's does.
  return (ScreenColumns - static_cast<std::int32_t>(length)) / 2;
}

}  // namespace

void PutText(Machine& machine, std::int16_t row, std::int16_t column, std::string_view text) {
  // The offset is worked out once and then stepped by 2, because a cell is its character byte
  // followed by its attribute byte. Stepping on without a column check is what carries a long text
  // into the next row.
  std::int32_t offset = CellOffset(row, StartColumn(column, text.size()));
  for (char c : text) {
    machine.video.WriteByte(offset, static_cast<std::uint8_t>(c));
    offset += 2;
  }
}

void PutColouredText(Machine& machine, std::int16_t row, std::int16_t column, std::string_view text,
                     std::int32_t attribute) {
  // Checked before the loop, so a bad attribute is an error even for an empty text, and no cell
  // has changed by then.
  if (attribute < 0 || attribute > 255) {
    RunTimeError(machine, error::IllegalFunctionCall, pgm_ctr::ColouredTextAttribute);
  }
  auto attribute_byte = static_cast<std::uint8_t>(attribute);
  std::int32_t offset = CellOffset(row, StartColumn(column, text.size()));
  for (char c : text) {
    machine.video.WriteByte(offset, static_cast<std::uint8_t>(c));
    machine.video.WriteByte(offset + 1, attribute_byte);
    offset += 2;
  }
}

void PaintAttribute(Machine& machine, std::int16_t top, std::int16_t left, std::int16_t bottom,
                    std::int16_t right, std::int32_t attribute) {
  // The counters are wider than the bounds, so a bound of 32767 still ends the loop.
  for (std::int32_t row = top; row <= bottom; ++row) {
    for (std::int32_t column = left; column <= right; ++column) {
      // Tested inside the loops: a rectangle with bottom above top or right before left has no
      // cells and raises nothing, whatever the attribute.
      if (attribute < 0 || attribute > 255) {
        RunTimeError(machine, error::Overflow, pgm_ctr::PaintAttributeValue);
      }
      machine.video.WriteByte(CellOffset(row, column) + 1, static_cast<std::uint8_t>(attribute));
    }
  }
}

}  // namespace magazin
