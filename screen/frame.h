// Single-line frames in attribute 31, with scroll arrows on the right edge when asked.
#pragma once

#include <cstdint>

namespace magazin {

class Machine;

inline constexpr std::uint8_t FrameAttribute = 31;  // white on blue

namespace glyph {
inline constexpr char UpperLeft = static_cast<char>(218);
inline constexpr char UpperRight = static_cast<char>(191);
inline constexpr char LowerLeft = static_cast<char>(192);
inline constexpr char LowerRight = static_cast<char>(217);
inline constexpr char Horizontal = static_cast<char>(196);
inline constexpr char Vertical = static_cast<char>(179);
inline constexpr char ArrowUp = static_cast<char>(24);
inline constexpr char ArrowDown = static_cast<char>(25);
}  // namespace glyph

// The bounds are the frame's own corner cells. A right column not greater than the left one is
// error 5, raised before anything is drawn.
void DrawFrame(Machine& machine, std::int16_t top, std::int16_t left, std::int16_t bottom,
               std::int16_t right, std::int16_t arrows);

}  // namespace magazin
