// The window's choice of SDL video driver from the environment, and what it says when none starts.
#include "host/window/display_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace magazin {
namespace {

TEST(DisplayChoiceTest, DriversComeFromWhatTheEnvironmentNames) {
  struct Case {
    DisplayEnvironment environment;
    std::vector<std::string> drivers;
    std::string message;  // when none of them starts
  };
  const std::vector<Case> cases = {
      {{}, {}, "Keine Anzeige angegeben (DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt)."},
      {{"", "", ":0"}, {"x11"}, "Keine Verbindung zur Anzeige :0."},
      {{"", "wayland-1", ""}, {"wayland"}, "Keine Verbindung zur Wayland-Anzeige wayland-1."},
      {{"", "wayland-1", ":1"},
       {"wayland", "x11"},
       "Keine Verbindung zur Wayland-Anzeige wayland-1. Keine Verbindung zur Anzeige :1."},
      // Asked for by name, whatever else is set.
      {{"x11", "wayland-1", ""}, {"x11"}, "DISPLAY ist nicht gesetzt."},
      {{"wayland", "", ":0"}, {"wayland"}, "Keine Verbindung zur Wayland-Anzeige wayland-0."},
      {{"kmsdrm,,x11", "", ":2"},
       {"kmsdrm", "x11"},
       "Der Videotreiber kmsdrm lässt sich nicht starten. Keine Verbindung zur Anzeige :2."},
  };
  for (const Case& c : cases) {
    const DisplayEnvironment& e = c.environment;
    SCOPED_TRACE("SDL_VIDEODRIVER=" + e.video_driver + " WAYLAND_DISPLAY=" + e.wayland_display +
                 " DISPLAY=" + e.display);
    const std::vector<std::string> drivers = VideoDrivers(e);
    EXPECT_EQ(drivers, c.drivers);
    EXPECT_EQ(NoDisplayMessage(e, drivers), c.message);
  }
}

}  // namespace
}  // namespace magazin
