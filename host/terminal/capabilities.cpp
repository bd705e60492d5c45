// What the terminal can show, from the environment it was started in and the command line.
#include "host/terminal/capabilities.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "session/locale_charset.h"

namespace magazin {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Terminal types with only 8 or 16 colours; all others are taken to have 256.
bool HasSixteenColours(std::string_view term) {
  constexpr std::string_view Known[] = {"linux", "vt100", "vt102", "vt220", "vt320", "ansi", "cons25"};
  if (std::find(std::begin(Known), std::end(Known), term) != std::end(Known)) return true;
  return term.ends_with("-color") || term.ends_with("-16color") || term.ends_with("-8color");
}

ColourDepth DepthFromEnvironment(const TerminalEnvironment& environment) {
  if (!environment.no_color.empty()) return ColourDepth::Mono;
  const std::string colorterm = Lower(environment.colorterm);
  if (colorterm == "truecolor" || colorterm == "24bit" || environment.term.ends_with("-direct")) {
    return ColourDepth::Direct;
  }
  return HasSixteenColours(environment.term) ? ColourDepth::Basic16 : ColourDepth::Indexed256;
}

// Terminals known to scroll a region of rows: xterm and those that take its name (VTE's,
// kitty's), tmux (also as screen) and the Linux console.
bool ScrollsRegions(std::string_view term) {
  return term.starts_with("xterm") || term.starts_with("vte") || term.find("kitty") != std::string_view::npos ||
         term.starts_with("tmux") || term.starts_with("screen") || term == "linux";
}

// Terminals known to erase in the current background colour. kitty's and tmux's descriptions
// do not promise it.
bool ErasesInBackground(std::string_view term) {
  if (term.find("kitty") != std::string_view::npos) return false;
  return term.starts_with("xterm") || term.starts_with("vte") || term == "linux";
}

}  // namespace

TerminalEnvironment ReadTerminalEnvironment() {
  return {Variable("TERM"), Variable("COLORTERM"), Variable("NO_COLOR"), LocaleIsUtf8()};
}

bool LacksCursorAddressing(std::string_view term) {
  // "dumb" and its kin ("dumb-emacs-ansi" has colours, still no cursor movement), and the
  // teletypes and printers that terminal descriptions still carry.
  constexpr std::string_view Known[] = {"dumb", "glasstty", "tty33", "tty37", "tty43", "lpr", "printer"};
  if (std::find(std::begin(Known), std::end(Known), term) != std::end(Known)) return true;
  return term.starts_with("dumb-");
}

TerminalCaps ChooseCaps(ColoursOption colours, const TerminalEnvironment& environment) {
  TerminalCaps caps;
  switch (colours) {
    case ColoursOption::Auto:
      caps.colours = DepthFromEnvironment(environment);
      break;
    case ColoursOption::Colours24:
      caps.colours = ColourDepth::Direct;
      break;
    case ColoursOption::Colours256:
      caps.colours = ColourDepth::Indexed256;
      break;
    case ColoursOption::Colours16:
      caps.colours = ColourDepth::Basic16;
      break;
    case ColoursOption::Mono:
      caps.colours = ColourDepth::Mono;
      break;
  }
  caps.utf8 = environment.utf8;
  caps.linux_console = environment.term == "linux";
  caps.scroll_region = ScrollsRegions(environment.term);
  caps.erase_background = ErasesInBackground(environment.term);
  return caps;
}

}  // namespace magazin
