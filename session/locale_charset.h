// Whether the locale's character set is UTF-8: one answer for the terminal's screen and for every
// message and output the reader writes.
#pragma once

#include <string>

namespace magazin {

// The variables that name the locale; unset and empty are the same.
struct LocaleVariables {
  std::string lc_all, lc_ctype, lang;
};

LocaleVariables ReadLocaleVariables();

// The decision. `codeset` is what the C library says the locale's character set is
// (nl_langinfo(CODESET) after setlocale(LC_CTYPE, "")), null when it does not have the locale
// the variables name; then the name decides, the first of LC_ALL, LC_CTYPE and LANG that is set,
// as the C library takes them.
bool LocaleIsUtf8(const LocaleVariables& variables, const char* codeset);

// The same for this process's environment; asked once, and the program's own locale is left as
// it was.
bool LocaleIsUtf8();

// The name of the locale's character set as iconv takes it: "UTF-8" where LocaleIsUtf8(), else
// what the C library says ("ISO-8859-1", "ANSI_X3.4-1968" for C), ASCII where it has no locale.
const std::string& LocaleCharset();

}  // namespace magazin
