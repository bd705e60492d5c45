// Writing text and colour straight into the cells of video memory.
#pragma once

#include <cstdint>
#include <string_view>

namespace magazin {

class Machine;

// Writes the characters of `text` into consecutive cells from (row, column) on, leaving the
// attributes. A column below 1 centres the text: it starts at column (80 - length) \ 2. Nothing
// is clipped at the right edge: a text runs on into the next row. Cells outside the screen are
// dropped.
void PutText(Machine& machine, std::int16_t row, std::int16_t column, std::string_view text);
// The same, giving each cell the attribute too. An attribute outside 0-255 is error 5.
void PutColouredText(Machine& machine, std::int16_t row, std::int16_t column, std::string_view text,
                     std::int32_t attribute);
// Sets the attribute of every cell of the rectangle; characters stay. An attribute outside
// 0-255 is error 6, raised at the first cell.
void PaintAttribute(Machine& machine, std::int16_t top, std::int16_t left, std::int16_t bottom,
                    std::int16_t right, std::int32_t attribute);

}  // namespace magazin
