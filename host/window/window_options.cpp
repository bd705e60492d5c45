// The command line of magazin-window, which `magazin --window` starts.
#include "host/window/window_options.h"

namespace magazin {

// Reads the arguments in one pass, options and directory in any order, and stops at the first one
// it cannot accept with a German message.
const char* const WindowUsage = "Aufruf: magazin --window [--aspect] [--no-mouse] [--lf] [--utf8] [HEFT]\n";

std::variant<WindowCall, std::string> ParseWindowCall(const std::vector<std::string>& arguments) {
  WindowCall call;
  // Kept apart from the path, since "." may be the default or typed.
  bool directory_given = false;
  for (const std::string& argument : arguments) {
    if (argument == "--aspect") {
      call.aspect = true;
    } else if (argument == "--no-mouse") {
      call.no_mouse = true;
    } else if (argument == "--lf") {
      call.lf = true;
    } else if (argument == "--utf8") {
      call.utf8 = true;
    } else if (argument.starts_with("--aspect=") || argument.starts_with("--no-mouse=") ||
               argument.starts_with("--lf=") || argument.starts_with("--utf8=")) {
      // Tested before the unknown options, which would catch it too; "--lf=1" is named as "--lf".
      return "Die Option " + argument.substr(0, argument.find('=')) + " nimmt keinen Wert.";
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" is too short for this and counts as a directory.
      return "Unbekannte Option " + argument + ".";
    } else if (directory_given) {
      return "Nur ein Heftverzeichnis, bitte: " + argument + "?";
    } else {
      call.issue_directory = argument;
      directory_given = true;
    }
  }
  return call;
}

}  // namespace magazin
