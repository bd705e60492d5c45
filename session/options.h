// The command line: one table of options, read by magazin and by magazin-window, and the help
// made from it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace magazin {

// --colors: the colour depth of the terminal, when its environment does not tell it right.
enum class ColoursOption { Auto, Colours24, Colours256, Colours16, Mono };

struct Options {
  bool headless = false;
  bool window = false;
  bool aspect = false;  // the window at 4:3, as a VGA monitor showed it
  bool no_mouse = false;
  bool help = false;
  bool version = false;
  bool lf = false;    // a line feed alone also ends a line
  bool utf8 = false;  // the issue's files are UTF-8
  bool weiter = false;  // each issue opens where it was left, and keeps where it is left
  std::string input;       // the headless event list
  std::string dump_file;   // "-" is standard output
  std::string text_file;
  std::string screenshot_file;  // PNG
  std::string export_html_file;  // the whole issue as one HTML page
  std::string export_text_file;  // the whole issue as text
  std::optional<std::string> grep_pattern;  // --grep: the word every article is searched for
  std::string issue_directory = ".";
  ColoursOption colours = ColoursOption::Auto;
};

// The ways magazin runs, as bits: which of them an option is for.
namespace runs {
inline constexpr unsigned Terminal = 1;  // no option chooses it: the reader in the terminal it was started from
inline constexpr unsigned Window = 2;    // --window
inline constexpr unsigned Headless = 4;  // --headless
inline constexpr unsigned Export = 8;    // --export-html, --export-text
inline constexpr unsigned Grep = 16;     // --grep
inline constexpr unsigned Every = 31;
}  // namespace runs

// One row of the table.
struct OptionRow {
  std::string_view name;     // "--lf"
  std::string_view value;    // the value's name in the help ("DATEI"); empty for a flag
  std::string_view choices;  // the values it takes, as the usage lines show them ("24|256|16|mono")
  unsigned runs;             // the bits (runs::) of the runs that take it
  bool chooses_run;          // giving it chooses the run (--window, --grep, ...)
  // Stores the value (a flag gets an empty one); the German message when the value will not do.
  std::string (*take)(Options& options, const std::string& value);
  std::string_view help;     // its German lines in the help, broken by \n
  std::string_view alias = {};  // a short name that does the same ("-h")
};

std::span<const OptionRow> OptionTable();

// One output of a headless run: the option that asks for it, and its path ("-" is standard output).
struct OutputRequest {
  std::string option;
  std::string path;
};

// The outputs asked for, in the order they are written: --dump, --text, --screenshot, or
// --export-html, --export-text.
std::vector<OutputRequest> RequestedOutputs(const Options& options);

// The options, or a German message saying what is wrong with them. After "--" every argument
// is the issue, even one that begins with "-".
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& arguments);

// The help, usage lines and options as the table has them.
std::string HelpText();

// What a wrong call is told: the message, and where to read more.
std::string WrongCallText(const std::string& message);

// The command line as both mains begin with it: the options to run by, or the status the call
// ends with at once, after the help or the version on standard output, or the wrong call told on
// standard error (ExitUsage, also when standard output cannot take the help).
std::variant<Options, int> ReadCommandLine(const std::vector<std::string>& arguments);

extern const char* const VersionText;

}  // namespace magazin
