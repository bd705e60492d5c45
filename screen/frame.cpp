// Single-line frames in attribute 31, with scroll arrows on the right edge when asked.
#include "screen/frame.h"

#include <string>

#include "platform/runtime_error.h"
#include "screen/cells.h"

namespace magazin {

// Draws the top edge, the two sides row by row and the bottom edge, and last the arrows, which
// replace the side glyphs just inside the right-hand corners.
void DrawFrame(Machine& machine, std::int16_t top, std::int16_t left, std::int16_t bottom,
               std::int16_t right, std::int16_t arrows) {
  std::int32_t inner = static_cast<std::int32_t>(right) - left - 1;
  // Adjacent columns give 0 and pass, leaving corners with no edge between; a negative count would
  // become a huge string size below.
  if (inner < 0) RunTimeError(machine, error::IllegalFunctionCall, pgm_ctr::FrameEdge);
  std::string line(static_cast<std::size_t>(inner), glyph::Horizontal);
  PutColouredText(machine, top, left, glyph::UpperLeft + line + glyph::UpperRight, FrameAttribute);
  // The corner rows are left out: bounds 2 and 28 give sides on rows 3 to 27.
  for (std::int32_t row = top + 1; row <= bottom - 1; ++row) {
    PutColouredText(machine, static_cast<std::int16_t>(row), left, std::string(1, glyph::Vertical), FrameAttribute);
    PutColouredText(machine, static_cast<std::int16_t>(row), right, std::string(1, glyph::Vertical), FrameAttribute);
  }
  PutColouredText(machine, bottom, left, glyph::LowerLeft + line + glyph::LowerRight, FrameAttribute);
  if (arrows != 0) {
    PutText(machine, static_cast<std::int16_t>(top + 1), right, std::string(1, glyph::ArrowUp));
    PutText(machine, static_cast<std::int16_t>(bottom - 1), right, std::string(1, glyph::ArrowDown));
  }
}

}  // namespace magazin
