// The command line.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace magazin {

struct Options {
  bool headless = false;
  bool no_mouse = false;
  bool help = false;
  bool version = false;
  std::string input;       // the headless event list
  std::string dump_file;   // "-" is standard output
  std::string text_file;
  std::string screenshot_file;  // PNG
  std::string issue_directory = ".";
};

// The options, or a German message saying what is wrong with them.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& arguments);

extern const char* const HelpText;
extern const char* const VersionText;

}  // namespace magazin
