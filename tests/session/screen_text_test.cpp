// Messages in the locale's character set: UTF-8 as it is, else ASCII as German is written without
// its own letters.
#include "session/screen_text.h"

#include <gtest/gtest.h>

namespace magazin {
namespace {

TEST(ScreenTextTest, MessagesInAsciiSpellOutWhatAsciiLacks) {
  struct Case {
    const char* text;
    const char* ascii;
  };
  const std::vector<Case> cases = {
      {"Sektorbote 4/94 - Das Diskmagazin für Tüftler", "Sektorbote 4/94 - Das Diskmagazin fuer Tueftler"},
      {"Größe, Übung, Ärger, Öl, daß", "Groesse, Uebung, Aerger, Oel, dass"},
      {"80 × 20 nötig", "80 x 20 noetig"},
      // Box pieces of both kinds, and the rest of what the glyphs show, by their stand-ins.
      {"┌─┐│└┘ ╔═╗║╚╝ ├┼┤", "+-+|++ +-+|++ +++"},
      {"é ½ « » ° ▒ α", "e / < > o # a"},
      {"€ → 日本", "E ? ??"},
      // A file name in the locale's own character set (ISO 8859-1 ü) stays as it came.
      {"T\xFC" "ftler.zip", "T\xFC" "ftler.zip"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InCharset(c.text, false), c.ascii) << c.text;
    EXPECT_EQ(InCharset(c.text, true), c.text);
  }
}

}  // namespace
}  // namespace magazin
