// Start-up of the display: the contents file's name, then text mode, palette, glyphs, colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace magazin {

struct Program;

// Settles ContentsFile (the program's own name with ".INI", else "MAGAZIN.INI"; when neither
// exists it prints its message and ends the run), then sets up 80 x 28 text with the program's
// glyphs and colours, cursor off, every cell a blank in attribute 30.
void InitDisplay(Program& program);
// The display part of it alone, for a screen of the program's that reads no contents file.
void SetUpDisplay(Program& program);

// The name of the contents file of the issue in `directory` (a DOS path ending in a backslash;
// empty for the drive's root): the program's own name with ".INI" when `directory` holds such a
// file, else "MAGAZIN.INI", whether or not that is there.
std::string ContentsFileName(Program& program, std::string_view directory = {});

// The names the program looks for its contents file by, in turn, when DOS gave it
// `program_path` (C:\MAGAZIN\HEFT12.EXE): its own name with ".INI", then MAGAZIN.INI.
std::vector<std::string> ContentsFileNamesOf(std::string_view program_path);

// Writes one DAC entry through ports 3C8h and 3C9h.
void SetDacRegister(Program& program, std::int16_t index, std::int16_t red, std::int16_t green,
                    std::int16_t blue);

}  // namespace magazin
