// The language run-time's text files: DOS files with the run-time error report on failure.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace magazin {

class Machine;

inline constexpr std::size_t WholeLine = std::numeric_limits<std::size_t>::max();

// Opens a text file for reading; a file that is not there is error 53.
void OpenForInput(Machine& machine, std::string_view name, int code_position);
// The end of the text: no byte left, or the next byte is a Ctrl-Z.
bool EndOfText(Machine& machine);
// Reads the next line whole and gives back its first `keep` bytes; past the end is error 62.
std::string ReadTextLine(Machine& machine, int code_position, std::size_t keep = WholeLine);
void CloseAllFiles(Machine& machine);

}  // namespace magazin
