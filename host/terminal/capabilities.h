// What the terminal can show, from the environment it was started in and the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "session/options.h"
#include "host/terminal/screen_encoder.h"

namespace magazin {

// What terminfo's description of a terminal type says of the things the screen uses.
struct TerminfoEntry {
  int colours = -1;               // "colors"; -1 for none
  bool direct_colour = false;     // "RGB", or colours enough for every RGB
  bool erase_background = false;  // "bce"
  bool scroll_region = false;     // "csr"
  bool scroll_by_count = false;   // "indn" and "rin": SU and SD
  bool alternate_screen = false;  // "smcup"
  bool operator==(const TerminfoEntry&) const = default;
};

// The description of `term`; none where terminfo has no entry for it.
std::optional<TerminfoEntry> ReadTerminfo(const std::string& term);

// The variables that say it (unset and empty are the same), whether the locale's character set
// is UTF-8, what terminfo says of TERM, and whether the terminal is one of the Linux console's.
struct TerminalEnvironment {
  std::string term, colorterm, no_color;
  bool utf8 = false;
  std::string charset;  // the locale's, as iconv names it
  std::optional<TerminfoEntry> terminfo;
  bool on_console = true;  // false only where the terminal is known to be another (a pseudo-terminal)
  bool in_gnu_screen = false;  // STY set, and no tmux inside it (TMUX unset, or TERM screen.*)
};

TerminalEnvironment ReadTerminalEnvironment();

// A terminal that cannot place the cursor (an editor's shell buffer, a printing terminal): the
// reader cannot show its screen there. An unset or empty TERM says nothing about the terminal,
// which is then taken to be like any other.
bool LacksCursorAddressing(std::string_view term);

// Whether the terminal reports the mouse: not where --no-mouse says so, and not in GNU screen,
// which, while an application has mouse reporting on, holds a lone Esc from the terminal until
// the next byte comes (no setting of its own, maptimeout neither, lets it go sooner), so that Esc
// would have to be pressed twice.
bool ReportsMouse(bool asked, const TerminalEnvironment& environment);

// --colors decides if given; then NO_COLOR; then COLORTERM, then terminfo's description of TERM,
// and where it has none, what is known of the terminal types by name. TERM=linux has the
// console's 16 colours, whose palette is loaded only on the console itself.
TerminalCaps ChooseCaps(ColoursOption colours, const TerminalEnvironment& environment);

}  // namespace magazin
