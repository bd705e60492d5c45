// Video memory as text: the dump of its bytes, and the screen as lines of UTF-8.
#pragma once

#include <string>

namespace magazin {

class VideoMemory;

// 28 lines of 80 characters, each code as the Unicode character that looks most like its glyph,
// empty glyphs as blanks; every line ends with a line feed.
std::string ScreenText(const VideoMemory& video);

// What a console transcript (code page 437, CR LF line ends) reads as in UTF-8.
std::string ConsoleText(const std::string& transcript);

}  // namespace magazin
