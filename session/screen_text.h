// Video memory as text: the dump of its bytes, the screen as lines of UTF-8, and the reader's
// messages in the locale's character set.
#pragma once

#include <string>
#include <string_view>

#include "session/locale_charset.h"

namespace magazin {

class VideoMemory;

// 28 lines of 80 characters, each code as the Unicode character that looks most like its glyph,
// empty glyphs as blanks; every line ends with a line feed.
std::string ScreenText(const VideoMemory& video);

// The issue title as the screen's title row shows it, without the blanks around it; empty when
// the row holds none.
std::string ShownTitle(const VideoMemory& video);

// What a console transcript (code page 437, CR LF line ends) reads as in UTF-8.
std::string ConsoleText(const std::string& transcript);

// A text of the reader's own (UTF-8) as a terminal of that character set shows it: unchanged in
// UTF-8; else in ASCII, with umlauts and ß spelled out (ä ae, ß ss), box pieces as + - |, × as x,
// any other character as the ASCII stand-in of its glyph, and ? where there is none. Bytes that
// are no UTF-8 (a file name in the locale's own character set) are left as they are.
std::string InCharset(std::string_view text, bool utf8);

// The text in the locale's character set: how the exit line and every message are written.
std::string LocaleText(std::string_view text);

}  // namespace magazin
