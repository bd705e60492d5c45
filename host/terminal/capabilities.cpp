// What the terminal can show, from the environment it was started in and the command line.
#include "host/terminal/capabilities.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// Without a terminfo entry: terminal types with only 8 or 16 colours; all others are taken to have
// 256.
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
  if (environment.terminfo && environment.terminfo->direct_colour) return ColourDepth::Direct;
  // The console has 16 colours (bright ones through bold), though its description says 8; a
  // terminal that takes its name takes its colour codes too.
  if (environment.term == "linux") return ColourDepth::Basic16;
  if (environment.terminfo) {
    const int colours = environment.terminfo->colours;
    if (colours >= 256) return ColourDepth::Indexed256;
    if (colours >= 16) return ColourDepth::Basic16;
    if (colours >= 8) return ColourDepth::Basic8;
    return ColourDepth::Mono;
  }
  return HasSixteenColours(environment.term) ? ColourDepth::Basic16 : ColourDepth::Indexed256;
}

// Whether the controlling terminal is a virtual console of Linux (major 4, minors 0 to 63); where
// that cannot be found out, it is taken to be one, as TERM=linux says.
bool OnConsole() {
  const int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;
  unsigned int device = 0;
  bool known = ::ioctl(fd, TIOCGDEV, &device) == 0;
  if (!known) {
    struct stat status {};
    // /dev/tty itself (5, 0) says nothing of the terminal behind it.
    if (::fstat(fd, &status) == 0 && !(major(status.st_rdev) == 5 && minor(status.st_rdev) == 0)) {
      device = static_cast<unsigned int>(status.st_rdev);
      known = true;
    }
  }
  ::close(fd);
  return !known || (major(device) == 4 && minor(device) < 64);
}

// Without a terminfo entry: terminals known to scroll a region of rows: xterm and those that take its name (VTE's,
// kitty's), tmux (also as screen) and the Linux console.
bool ScrollsRegions(std::string_view term) {
  return term.starts_with("xterm") || term.starts_with("vte") || term.find("kitty") != std::string_view::npos ||
         term.starts_with("tmux") || term.starts_with("screen") || term == "linux";
}

// Without a terminfo entry: terminals known to erase in the current background colour. kitty's and tmux's descriptions
// do not promise it.
bool ErasesInBackground(std::string_view term) {
  if (term.find("kitty") != std::string_view::npos) return false;
  return term.starts_with("xterm") || term.starts_with("vte") || term == "linux";
}

}  // namespace

TerminalEnvironment ReadTerminalEnvironment() {
  TerminalEnvironment environment;
  environment.term = Variable("TERM");
  environment.colorterm = Variable("COLORTERM");
  environment.no_color = Variable("NO_COLOR");
  environment.utf8 = LocaleIsUtf8();
  environment.charset = LocaleCharset();
  environment.terminfo = ReadTerminfo(environment.term);
  // Both are handed on when one runs inside the other; GNU screen's own TERM ("screen.xterm",
  // named after the terminal outside) then says which is the inner one.
  environment.in_gnu_screen =
      !Variable("STY").empty() && (Variable("TMUX").empty() || environment.term.starts_with("screen."));
  if (environment.term == "linux") environment.on_console = OnConsole();
  return environment;
}

bool LacksCursorAddressing(std::string_view term) {
  // "dumb" and its kin ("dumb-emacs-ansi" has colours, still no cursor movement), and the
  // teletypes and printers that terminal descriptions still carry.
  constexpr std::string_view Known[] = {"dumb", "glasstty", "tty33", "tty37", "tty43", "lpr", "printer"};
  if (std::find(std::begin(Known), std::end(Known), term) != std::end(Known)) return true;
  return term.starts_with("dumb-");
}

bool ReportsMouse(bool asked, const TerminalEnvironment& environment) { return asked && !environment.in_gnu_screen; }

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
  // ASCII needs no table of its own.
  if (!environment.utf8 && environment.charset != "ANSI_X3.4-1968") caps.charset = environment.charset;
  caps.linux_console = environment.term == "linux" && environment.on_console;
  if (const auto& entry = environment.terminfo) {
    // Scrolling inside the region is SU and SD, on the console line feeds and reverse index.
    caps.scroll_region = entry->scroll_region && (entry->scroll_by_count || caps.linux_console);
    caps.erase_background = entry->erase_background;
  } else {
    caps.scroll_region = ScrollsRegions(environment.term);
    caps.erase_background = ErasesInBackground(environment.term);
  }
  return caps;
}

}  // namespace magazin
