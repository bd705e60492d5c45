// What the terminal description in terminfo says about a terminal type, read through the
// system's terminfo library. Alone in its file: term.h defines capability names as macros.
#include "host/terminal/capabilities.h"

#include <term.h>

namespace magazin {

namespace {

bool HasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

bool HasFlag(const char* name) { return tigetflag(name) > 0; }

}  // namespace

std::optional<TerminfoEntry> ReadTerminfo(const std::string& term) {
  if (term.empty()) return std::nullopt;
  // A description of its own, the library's current one put back after: nothing else in the
  // reader uses it, and the library prints nothing when it is given somewhere to say why not.
  TERMINAL* before = cur_term;
  int error = 0;
  if (setupterm(term.c_str(), -1, &error) != 0) {
    set_curterm(before);
    return std::nullopt;
  }
  TerminfoEntry entry;
  entry.colours = tigetnum("colors");
  entry.direct_colour = HasFlag("RGB") || entry.colours >= (1 << 24);
  entry.erase_background = HasFlag("bce");
  entry.scroll_region = HasString("csr");
  entry.scroll_by_count = HasString("indn") && HasString("rin");
  entry.alternate_screen = HasString("smcup");
  TERMINAL* read = set_curterm(before);
  del_curterm(read);
  return entry;
}

}  // namespace magazin
