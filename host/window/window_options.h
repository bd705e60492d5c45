// The command line of magazin-window, which `magazin --window` starts.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace magazin {

struct WindowCall {
  bool aspect = false;
  bool no_mouse = false;
  bool lf = false;
  bool utf8 = false;
  std::string issue_directory = ".";
};

// [--aspect] [--no-mouse] [--lf] [--utf8] [ISSUE-DIR], or a German message saying what is wrong.
std::variant<WindowCall, std::string> ParseWindowCall(const std::vector<std::string>& arguments);

extern const char* const WindowUsage;

}  // namespace magazin
