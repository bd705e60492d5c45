// The language run-time's text files: DOS files with the run-time error report on failure.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "platform/text_file.h"

namespace magazin {

class Machine;

inline constexpr std::size_t WholeLine = std::numeric_limits<std::size_t>::max();

// Opens a text file for reading; a file that is not there is error 53.
void OpenForInput(Machine& machine, std::string_view name, int code_position);
// The end of the text: no byte left, or the next byte is a Ctrl-Z. After a failed read it is not
// the end: the read that follows reports the failure, so it is never taken for a short file.
bool EndOfText(Machine& machine);
// Reads the next line whole and gives back its first `keep` bytes; past the end is error 62, a
// failed read error 57.
std::string ReadTextLine(Machine& machine, int code_position, std::size_t keep = WholeLine);
// Reads lines until the end of the text or `most` of them, handing the first `keep` bytes of
// each to `take` (good during the call): what EndOfText and ReadTextLine in turn would do, a
// failed read error 57.
void ReadTextLines(Machine& machine, int code_position, std::size_t keep, std::size_t most,
                   const std::function<void(std::string_view)>& take);
// The same, handing the line's bytes to `sink` as they are read.
void ReadTextLine(Machine& machine, int code_position, LineSink& sink);
// Passes over the blank lines ahead (nothing but blanks in them) as far as the file's buffer
// holds them whole: what reading each of them would do, at a fraction of the cost. A blank line
// it leaves is read as any other.
void SkipBlankLines(Machine& machine);
void CloseAllFiles(Machine& machine);

}  // namespace magazin
