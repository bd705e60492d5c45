// Whether the locale's character set is UTF-8: one answer for the terminal's screen and for every
// message and output the reader writes.
#include "session/locale_charset.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string_view>

namespace magazin {

namespace {

// Settles the question of the locale's character set once per process. AskLocale switches LC_CTYPE
// to the environment's locale, reads its codeset, lets the LocaleIsUtf8 with arguments decide, and
// switches back. The two functions without arguments read that one kept answer, so a change of the
// environment after the first call goes unnoticed.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool NamesUtf8(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
}

}  // namespace

LocaleVariables ReadLocaleVariables() { return {Variable("LC_ALL"), Variable("LC_CTYPE"), Variable("LANG")}; }

bool LocaleIsUtf8(const LocaleVariables& variables, const char* codeset) {
  if (codeset != nullptr) return NamesUtf8(codeset);
  for (const std::string* variable : {&variables.lc_all, &variables.lc_ctype, &variables.lang}) {
    // The first variable set decides alone: LC_ALL=C beside LANG=de_DE.UTF-8 gives false.
    if (!variable->empty()) return NamesUtf8(*variable);
  }
  return false;
}

namespace {

struct LocaleAnswer {
  bool utf8 = false;
  std::string charset;
};

const LocaleAnswer& AskLocale() {
  static const LocaleAnswer answer = [] {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // A copy, because the next setlocale may overwrite the string current points to.
    const std::string kept = current != nullptr ? current : "C";
    const bool known = std::setlocale(LC_CTYPE, "") != nullptr;
    const char* codeset = known ? nl_langinfo(CODESET) : nullptr;
    LocaleAnswer asked;
    asked.utf8 = LocaleIsUtf8(ReadLocaleVariables(), codeset);
    // Copied into charset before the locale is switched back, since codeset may not outlast that.
    asked.charset = asked.utf8 ? "UTF-8" : codeset != nullptr && *codeset != '\0' ? codeset : "ANSI_X3.4-1968";
    std::setlocale(LC_CTYPE, kept.c_str());
    return asked;
  }();
  return answer;
}

}  // namespace

bool LocaleIsUtf8() { return AskLocale().utf8; }

const std::string& LocaleCharset() { return AskLocale().charset; }

}  // namespace magazin
