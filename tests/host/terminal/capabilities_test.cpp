// What the terminal host takes the terminal to be: colour depth and character set from the
// environment and --colors.
#include "host/terminal/capabilities.h"

#include <gtest/gtest.h>

namespace magazin {
namespace {

// Drives ChooseCaps, which turns a colour option and a TerminalEnvironment into TerminalCaps, and
// checks the functions around it: ReadTerminfo, ParseOptions and LacksCursorAddressing. Env fills
// in just the three environment strings, so the terminfo entry, on_console and utf8 keep their
// defaults until a test sets them. With no entry the type's name decides; with one, the entry
// does. The terminfo test reads the database of the machine it runs on, so its rows need those
// entries installed there. Nearly all checks are tables run row by row, with the row named in the
// failure trace.
TerminalEnvironment Env(std::string term, std::string colorterm = "", std::string no_color = "") {
  TerminalEnvironment environment;
  environment.term = std::move(term);
  environment.colorterm = std::move(colorterm);
  environment.no_color = std::move(no_color);
  return environment;
}

// Types terminfo has no entry for, and what decides before terminfo.
TEST(TerminalCapsTest, ColourDepthFromOptionAndEnvironment) {
  struct Case {
    ColoursOption option;
    TerminalEnvironment environment;
    ColourDepth depth;
  };
  // Rows that differ in one value show what decides. COLORTERM counts when it is truecolor or
  // 24bit, in capitals or not, but "yes" leaves tmux-256color at 256 colours. An empty TERM gets
  // 256 colours too, while linux and vt220 get 16.
  const std::vector<Case> cases = {
      {ColoursOption::Auto, Env("xterm-256color", "truecolor"), ColourDepth::Direct},
      {ColoursOption::Auto, Env("xterm-256color", "24bit"), ColourDepth::Direct},
      {ColoursOption::Auto, Env("xterm-256color", "TrueColor"), ColourDepth::Direct},
      {ColoursOption::Auto, Env("xterm-direct", ""), ColourDepth::Direct},
      {ColoursOption::Auto, Env("xterm-256color", ""), ColourDepth::Indexed256},
      {ColoursOption::Auto, Env("screen", ""), ColourDepth::Indexed256},
      {ColoursOption::Auto, Env("tmux-256color", "yes"), ColourDepth::Indexed256},
      {ColoursOption::Auto, Env("", ""), ColourDepth::Indexed256},
      {ColoursOption::Auto, Env("linux", ""), ColourDepth::Basic16},
      {ColoursOption::Auto, Env("vt220", ""), ColourDepth::Basic16},
      {ColoursOption::Auto, Env("xterm-color", ""), ColourDepth::Basic16},
      {ColoursOption::Auto, Env("rxvt-16color", ""), ColourDepth::Basic16},
      // NO_COLOR, set and not empty, wins over what the terminal could do.
      {ColoursOption::Auto, Env("xterm-256color", "truecolor", "1"), ColourDepth::Mono},
      {ColoursOption::Auto, Env("xterm-256color", "truecolor", ""), ColourDepth::Direct},
      // --colors wins over everything.
      {ColoursOption::Colours24, Env("linux", "", "1"), ColourDepth::Direct},
      {ColoursOption::Colours256, Env("xterm", "truecolor"), ColourDepth::Indexed256},
      {ColoursOption::Colours16, Env("xterm-256color", "truecolor"), ColourDepth::Basic16},
      {ColoursOption::Mono, Env("xterm-256color", "truecolor"), ColourDepth::Mono},
  };
  for (const Case& c : cases) {
    // All rows share one EXPECT line, so without the trace a failure would not show which
    // environment caused it.
    SCOPED_TRACE(::testing::Message() << "TERM=" << c.environment.term << " COLORTERM=" << c.environment.colorterm
                                      << " NO_COLOR=" << c.environment.no_color << " option "
                                      << static_cast<int>(c.option));
    EXPECT_EQ(ChooseCaps(c.option, c.environment).colours, c.depth);
  }
  // on_console stays at its default here; the terminfo test below covers TERM=linux away from the
  // console.
  EXPECT_TRUE(ChooseCaps(ColoursOption::Auto, Env("linux")).linux_console);
  EXPECT_FALSE(ChooseCaps(ColoursOption::Auto, Env("xterm")).linux_console);
}

// Types terminfo has no entry for.
TEST(TerminalCapsTest, ScrollingAndBackgroundEraseFromTheTerminalType) {
  struct Case {
    std::string term;
    bool scroll_region, erase_background;
  };
  // A common prefix is not enough to decide: xterm-kitty scrolls like xterm but does not erase
  // with the background colour. The empty type gets neither ability, although the colour test
  // above gives it 256 colours.
  const std::vector<Case> cases = {
      {"xterm", true, true},          {"xterm-256color", true, true}, {"xterm-direct", true, true},
      {"vte-256color", true, true},   {"linux", true, true},          {"xterm-kitty", true, false},
      {"tmux-256color", true, false}, {"screen-256color", true, false}, {"screen", true, false},
      {"vt100", false, false},        {"dumb", false, false},          {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("TERM=" + c.term);
    // Whatever the colours: --colors does not change what the terminal can do.
    for (ColoursOption option : {ColoursOption::Auto, ColoursOption::Colours16, ColoursOption::Mono}) {
      // The environment carries no terminfo entry, so the answer has to come from the name alone.
      const TerminalCaps caps = ChooseCaps(option, Env(c.term));
      EXPECT_EQ(caps.scroll_region, c.scroll_region);
      EXPECT_EQ(caps.erase_background, c.erase_background);
    }
  }
}

// What this system's terminfo says decides; the names are only for types it has no entry for.
TEST(TerminalCapsTest, TerminfoDecidesWhereItHasTheTerminal) {
  struct Case {
    std::string term;
    bool on_console;
    ColourDepth depth;
    bool scroll_region, erase_background, linux_console;
  };
  // The same names give other answers than in the tables above: without an entry screen has 256
  // colours and vt100 is not Mono by name, here screen has 8 and vt100 none.
  const std::vector<Case> cases = {
      {"xterm", true, ColourDepth::Basic8, true, true, false},  // 8 colours, whatever the name suggests
      {"xterm-256color", true, ColourDepth::Indexed256, true, true, false},
      {"screen", true, ColourDepth::Basic8, true, false, false},
      {"screen-256color", true, ColourDepth::Indexed256, true, false, false},
      {"tmux-256color", true, ColourDepth::Indexed256, true, false, false},
      {"vt100", true, ColourDepth::Mono, false, false, false},  // no colours, no SU and SD
      {"linux", true, ColourDepth::Basic16, true, true, true},
      // TERM=linux in a pseudo-terminal: the console's colours, not its palette or scrolling.
      {"linux", false, ColourDepth::Basic16, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("TERM=" + c.term + (c.on_console ? "" : " in a pseudo-terminal"));
    TerminalEnvironment environment = Env(c.term);
    environment.terminfo = ReadTerminfo(c.term);
    // Without an entry ChooseCaps would fall back to the name and the row would test the wrong
    // path, so a missing entry ends the test at once.
    ASSERT_TRUE(environment.terminfo.has_value());
    environment.on_console = c.on_console;
    const TerminalCaps caps = ChooseCaps(ColoursOption::Auto, environment);
    EXPECT_EQ(caps.colours, c.depth);
    EXPECT_EQ(caps.scroll_region, c.scroll_region);
    EXPECT_EQ(caps.erase_background, c.erase_background);
    EXPECT_EQ(caps.linux_console, c.linux_console);
  }
  // No entry: an unknown type, none at all, and names that would reach outside terminfo's tree.
  for (const std::string term : {"magazin-no-such-terminal", "", "../xterm", "/etc/passwd"}) {
    EXPECT_FALSE(ReadTerminfo(term).has_value()) << term;
  }
  // The truecolour flag of newer descriptions.
  TerminalEnvironment direct = Env("xterm-256color");
  // COLORTERM is empty and 256 colours alone would give Indexed256, so the flag is the one thing
  // here that can lift the depth to Direct.
  direct.terminfo = TerminfoEntry{.colours = 256, .direct_colour = true};
  EXPECT_EQ(ChooseCaps(ColoursOption::Auto, direct).colours, ColourDepth::Direct);
}

TEST(TerminalCapsTest, TheScreenIsUtf8AsTheLocaleIs) {
  // Both values are tried, so an answer fixed at either one would fail.
  for (const bool utf8 : {false, true}) {
    TerminalEnvironment environment = Env("xterm-256color");
    environment.utf8 = utf8;
    EXPECT_EQ(ChooseCaps(ColoursOption::Auto, environment).utf8, utf8);
  }
}

TEST(TerminalCapsTest, ColorsOptionTakesItsValueEitherWay) {
  struct Case {
    std::vector<std::string> arguments;
    ColoursOption colours;
  };
  // The value may follow an equals sign or be the next argument, and the option may stand before
  // or after another argument. No option at all means Auto.
  const std::vector<Case> cases = {
      {{}, ColoursOption::Auto},
      {{"--colors=24"}, ColoursOption::Colours24},
      {{"--colors", "256"}, ColoursOption::Colours256},
      {{"--colors=16", "heft"}, ColoursOption::Colours16},
      {{"heft", "--colors", "mono"}, ColoursOption::Mono},
  };
  for (const Case& c : cases) {
    auto parsed = ParseOptions(c.arguments);
    // The streamed std::get runs just when the assertion fails. On a variant that holds Options it
    // would throw std::bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<Options>(parsed).colours, c.colours);
  }
  // The whole German text is compared, with the rejected value quoted in it, so a change of
  // wording has to be made here too. In the second row --colors is the last argument and nothing
  // is left to be its value.
  for (const auto& [arguments, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--colors=8"}, "Die Option --colors nimmt 24, 256, 16 oder mono, nicht 8."},
           {{"--colors"}, "Der Option --colors fehlt ihr Wert."},
       }) {
    auto parsed = ParseOptions(arguments);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), message);
  }
}

TEST(TerminalCapsTest, TerminalsThatCannotPlaceTheCursor) {
  struct Case {
    const char* term;
    bool lacks;
  };
  // A hyphen may follow a listed name, as in dumb-emacs-ansi, but other letters make it a
  // different type, as in dumbo. An empty TERM is not taken to lack cursor addressing.
  const std::vector<Case> cases = {
      {"dumb", true},           {"dumb-emacs-ansi", true}, {"glasstty", true}, {"tty33", true}, {"lpr", true},
      {"", false},              {"xterm-256color", false}, {"linux", false},   {"vt100", false}, {"eterm-color", false},
      {"screen.xterm", false},  {"dumbo", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(LacksCursorAddressing(c.term), c.lacks);
  }
}

}  // namespace
}  // namespace magazin
