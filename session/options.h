// The command line.
#pragma once

#include <optional>
#include <string>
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

// One output of a headless run: the option that asks for it, and its path ("-" is standard output).
struct OutputRequest {
  std::string option;
  std::string path;
};

// The outputs asked for, in the order they are written: --dump, --text, --screenshot, or
// --export-html, --export-text.
std::vector<OutputRequest> RequestedOutputs(const Options& options);

// The options, or a German message saying what is wrong with them.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& arguments);

extern const char* const HelpText;
extern const char* const VersionText;

}  // namespace magazin
