// Which of SDL's video drivers the window tries, from what the environment names, and what to
// say when none of them reaches a display.
#pragma once

#include <string>
#include <vector>

namespace magazin {

// The variables that name a display; an empty one counts as not set.
struct DisplayEnvironment {
  std::string video_driver;     // SDL_VIDEODRIVER: drivers asked for by name, separated by commas
  std::string wayland_display;  // WAYLAND_DISPLAY
  std::string display;          // DISPLAY, for X11
};

DisplayEnvironment ReadDisplayEnvironment();

// The drivers to try, in order: those SDL_VIDEODRIVER names; else wayland where WAYLAND_DISPLAY
// is set, then x11 where DISPLAY is. Empty when nothing names a display: SDL would then fall
// back to drawing off screen, and the window would never be seen.
std::vector<std::string> VideoDrivers(const DisplayEnvironment& environment);

// The display a driver talks to as the user names it: DISPLAY for x11, WAYLAND_DISPLAY (or the
// Wayland libraries' own wayland-0) for wayland, the driver's name for any other.
std::string DisplayName(const DisplayEnvironment& environment, const std::string& driver);

// In German, why no window could be opened when none of `tried` started: one sentence for each,
// or that nothing names a display.
std::string NoDisplayMessage(const DisplayEnvironment& environment, const std::vector<std::string>& tried);

}  // namespace magazin
