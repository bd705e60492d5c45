// Single-line frames in the frame attribute, with scroll arrows on the right edge when asked.
#include "program/screen/frame.h"

#include <string>

#include "program/core/look.h"
#include "program/core/pgm_ctr.h"
#include "platform/runtime_error.h"
#include "program/screen/cells.h"

namespace magazin {

namespace {

std::string Glyphs(std::uint8_t code, std::size_t count = 1) { return std::string(count, static_cast<char>(code)); }

}  // namespace

// The top edge, the sides and the bottom edge are drawn in turn, touching no cell inside the
// frame. `left` must be at least 1, since PutColouredText takes a lower column as a request to
// centre.
void DrawFrame(Machine& machine, std::int16_t top, std::int16_t left, std::int16_t bottom,
               std::int16_t right, Arrows arrows) {
  // The cells between the corners: columns 1 and 80 leave 78, neighbouring columns leave 0 and the
  // corners touch. Equal columns give -1, which must be stopped here, before the cast to an
  // unsigned length.
  std::int32_t inner = static_cast<std::int32_t>(right) - left - 1;
  if (inner < 0) RunTimeError(machine, error::IllegalFunctionCall, pgm_ctr::FrameEdge);
  const std::string line = Glyphs(glyph::Horizontal, static_cast<std::size_t>(inner));
  const std::uint8_t attribute = look::FrameAttribute;
  PutColouredText(machine, top, left, Glyphs(glyph::UpperLeft) + line + Glyphs(glyph::UpperRight), attribute);
  for (std::int32_t row = top + 1; row <= bottom - 1; ++row) {
    PutColouredText(machine, static_cast<std::int16_t>(row), left, Glyphs(glyph::Vertical), attribute);
    PutColouredText(machine, static_cast<std::int16_t>(row), right, Glyphs(glyph::Vertical), attribute);
  }
  PutColouredText(machine, bottom, left, Glyphs(glyph::LowerLeft) + line + Glyphs(glyph::LowerRight), attribute);
  if (arrows == Arrows::Shown) {
    // Drawn last, over the side just drawn; PutText leaves the attribute, so the arrows keep the
    // frame's colour.
    PutText(machine, static_cast<std::int16_t>(top + 1), right, Glyphs(glyph::ArrowUp));
    PutText(machine, static_cast<std::int16_t>(bottom - 1), right, Glyphs(glyph::ArrowDown));
  }
}

}  // namespace magazin
