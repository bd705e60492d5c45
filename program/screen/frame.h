// Single-line frames in the frame attribute, with scroll arrows on the right edge when asked.
#pragma once

#include <cstdint>

namespace magazin {

class Machine;

// Whether a frame shows the scroll arrows, next to its corners on the right edge.
enum class Arrows { None, Shown };

// The bounds are the frame's own corner cells. A right column not greater than the left one is
// error 5, raised before anything is drawn.
void DrawFrame(Machine& machine, std::int16_t top, std::int16_t left, std::int16_t bottom,
               std::int16_t right, Arrows arrows);

}  // namespace magazin
