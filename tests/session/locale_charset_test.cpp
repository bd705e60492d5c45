// Whether the locale is UTF-8: the C library's word where it has the locale, else the name.
#include "session/locale_charset.h"

#include <gtest/gtest.h>

#include <vector>

namespace magazin {
namespace {

TEST(LocaleCharsetTest, TheCLibraryDecidesWhereItKnowsTheLocaleElseItsName) {
  struct Case {
    LocaleVariables variables;
    const char* codeset;  // null: the C library has no such locale
    bool utf8;
  };
  const std::vector<Case> cases = {
      {{"", "", "de_DE.UTF-8"}, nullptr, true},
      {{"", "", "C.utf8"}, nullptr, true},
      {{"", "", "de_DE.Utf-8"}, nullptr, true},
      {{"", "", "de_DE.ISO-8859-1"}, nullptr, false},
      {{"", "", ""}, nullptr, false},
      {{"", "de_DE.UTF-8", "C"}, nullptr, true},
      {{"", "C", "de_DE.UTF-8"}, nullptr, false},
      {{"C", "de_DE.UTF-8", "de_DE.UTF-8"}, nullptr, false},
      {{"en_US.UTF-8", "C", "C"}, nullptr, true},
      // A locale whose name does not say it, installed with UTF-8; and one the name misleads about.
      {{"", "", "de_DE"}, "UTF-8", true},
      {{"", "", "de_DE"}, "ISO-8859-1", false},
      {{"", "", "de_DE.UTF-8"}, "ANSI_X3.4-1968", false},
      {{"", "", ""}, "utf8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "LC_ALL=" << c.variables.lc_all << " LC_CTYPE=" << c.variables.lc_ctype
                                      << " LANG=" << c.variables.lang << " codeset "
                                      << (c.codeset != nullptr ? c.codeset : "(none)"));
    EXPECT_EQ(LocaleIsUtf8(c.variables, c.codeset), c.utf8);
  }
}

}  // namespace
}  // namespace magazin
