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

// Text from an issue (a title, a folder's or a file's name, an archive's entry name) as a
// terminal or a log may be given it, shown and never obeyed: every control character (C0, DEL,
// and C1, also as UTF-8) becomes a visible stand-in, in UTF-8 output the program's own glyph for
// its code, in ASCII output \xNN; so do bytes 80h to 9Fh that are no UTF-8. Other bytes that
// are no UTF-8 (a name in the locale's own character set) are left as they are. Line feeds stay
// when `keep_line_feeds`.
std::string Harmless(std::string_view text, bool utf8, bool keep_line_feeds = false);

// A text of the reader's own (UTF-8) as a terminal of that character set shows it, its line
// feeds kept and everything else Harmless: unchanged in UTF-8; else in ASCII, with umlauts and
// ß spelled out (ä ae, ß ss), box pieces as + - |, × as x, any other character as the ASCII
// stand-in of its glyph, and ? where there is none.
std::string InCharset(std::string_view text, bool utf8);
// The same in any character set iconv knows by that name: unchanged in UTF-8; else each character
// as the charset has it, and what it lacks as in ASCII above (ä as ae in ASCII, as ä in Latin-1).
std::string InCharset(std::string_view text, std::string_view charset);

// One character, given in UTF-8, in `charset` as a single byte; empty where the charset has no
// such byte for it (or iconv does not know the charset).
std::string ByteIn(std::string_view character, std::string_view charset);

// Text in `charset` (the locale's, an argument say) as UTF-8; bytes it cannot read stay as they
// are. Unchanged where the charset is UTF-8.
std::string FromCharset(std::string_view text, std::string_view charset);

// The text in the locale's character set: how the exit line and every message are written.
std::string LocaleText(std::string_view text);

}  // namespace magazin
