// What the terminal can show, from the environment it was started in and the command line.
#pragma once

#include <string>
#include <string_view>

#include "session/options.h"
#include "host/terminal/screen_encoder.h"

namespace magazin {

// The variables that say it (unset and empty are the same), and whether the locale's character
// set is UTF-8.
struct TerminalEnvironment {
  std::string term, colorterm, no_color;
  bool utf8 = false;
};

TerminalEnvironment ReadTerminalEnvironment();

// A terminal that cannot place the cursor (an editor's shell buffer, a printing terminal): the
// reader cannot show its screen there. An unset or empty TERM says nothing about the terminal,
// which is then taken to be like any other.
bool LacksCursorAddressing(std::string_view term);

// --colors decides if given; then NO_COLOR; then COLORTERM and TERM.
TerminalCaps ChooseCaps(ColoursOption colours, const TerminalEnvironment& environment);

}  // namespace magazin
