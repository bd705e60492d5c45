// Which of SDL's video drivers the window tries, from what the environment names, and what to
// say when none of them reaches a display.
#include "host/window/display_choice.h"

#include <cstdlib>

namespace magazin {

namespace {

// Gives an empty string for a variable that is not set, since a std::string must not be built from
// a null pointer; callers need only test for empty.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

DisplayEnvironment ReadDisplayEnvironment() {
  return {Variable("SDL_VIDEODRIVER"), Variable("WAYLAND_DISPLAY"), Variable("DISPLAY")};
}

std::vector<std::string> VideoDrivers(const DisplayEnvironment& environment) {
  std::vector<std::string> drivers;
  if (!environment.video_driver.empty()) {
    const std::string& names = environment.video_driver;
    // Cuts the list at its commas and skips empty names: "x11,,wayland" gives x11 from 0 to 3,
    // nothing at 4, and wayland from 5 to 12. The start then becomes 13, past the size, which ends
    // the loop.
    for (std::size_t start = 0; start <= names.size();) {
      std::size_t end = names.find(',', start);
      if (end == std::string::npos) end = names.size();
      if (end > start) drivers.push_back(names.substr(start, end - start));
      start = end + 1;
    }
    return drivers;
  }
  if (!environment.wayland_display.empty()) drivers.emplace_back("wayland");
  if (!environment.display.empty()) drivers.emplace_back("x11");
  return drivers;
}

std::string DisplayName(const DisplayEnvironment& environment, const std::string& driver) {
  if (driver == "x11") return environment.display;
  if (driver == "wayland") return environment.wayland_display.empty() ? "wayland-0" : environment.wayland_display;
  return driver;
}

std::string NoDisplayMessage(const DisplayEnvironment& environment, const std::vector<std::string>& tried) {
  if (tried.empty()) return "Keine Anzeige angegeben (DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt).";
  std::string message;
  for (const std::string& driver : tried) {
    if (!message.empty()) message += ' ';
    // VideoDrivers adds x11 without DISPLAY only when SDL_VIDEODRIVER names it; this case comes
    // first because the next sentence would have no display to name.
    if (driver == "x11" && environment.display.empty()) {
      message += "DISPLAY ist nicht gesetzt.";
    } else if (driver == "x11") {
      message += "Keine Verbindung zur Anzeige " + environment.display + ".";
    } else if (driver == "wayland") {
      // Needs no such case for an empty variable, because DisplayName puts wayland-0 in its place.
      message += "Keine Verbindung zur Wayland-Anzeige " + DisplayName(environment, driver) + ".";
    } else {
      message += "Der Videotreiber " + driver + " lässt sich nicht starten.";
    }
  }
  return message;
}

}  // namespace magazin
