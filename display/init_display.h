// Start-up of the display: the contents file's name, then text mode, palette, glyphs, colours.
#pragma once

#include <cstdint>

namespace magazin {

struct Program;

// Settles ContentsFile (the program's own name with ".INI", else "MAGAZIN.INI"; when neither
// exists it prints its message and ends the run), then sets up 80 x 28 text with the program's
// glyphs and colours, cursor off, every cell a blank in attribute 30.
void InitDisplay(Program& program);

// Writes one DAC entry through ports 3C8h and 3C9h.
void SetDacRegister(Program& program, std::int16_t index, std::int16_t red, std::int16_t green,
                    std::int16_t blue);

}  // namespace magazin
