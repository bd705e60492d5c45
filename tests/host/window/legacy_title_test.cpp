// The window's title in Latin-1 for X11's WM_NAME.
#include <gtest/gtest.h>

#include <string>

#include "host/window/window_manager.h"

namespace magazin {
namespace {

TEST(LegacyTitleTest, Latin1WhereItHasTheCharacterElseAQuestionMark) {
  struct Case {
    std::string utf8, latin1;
  };
  const Case cases[] = {
      {"Sektorbote 4/94", "Sektorbote 4/94"},
      {"Das Diskmagazin für Tüftler", "Das Diskmagazin f\xfcr T\xfc" "ftler"},
      {"\xc2\xa0\xc3\xbf", "\xa0\xff"},             // the first and last above ASCII
      {"\xc4\x80", "?"},                              // the first past Latin-1
      {"a\xe2\x94\x80" "b\xf0\x9f\x98\x80" "c", "a?b?c"},  // a box piece, an emoji
      {"\xc3", "?"}, {"\xc3(", "?("}, {"\x80\xbf", "??"}, {"\xc0\xaf", "??"},  // cut, stray, overlong
      {"\xe2\x94", "?"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Latin1Title(c.utf8), c.latin1) << c.utf8;
}

}  // namespace
}  // namespace magazin
