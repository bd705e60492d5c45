// The window's display watched for going away: the X server ending, the window destroyed or its
// connection closed by another client.
#pragma once

#include <SDL.h>

#include <string>

namespace magazin {

enum class DisplayLoss {
  Nothing,
  Window,   // the window was destroyed, or its connection closed, while the display is still there
  Display,  // the display is gone
};

// Starts watching the connection the window is on (only on X11; elsewhere nothing is ever lost).
// From then on Xlib neither prints its own text nor ends the process: an error on the connection
// is noted and wakes the host's wait with an event of its own.
void WatchDisplay(SDL_Window* window, const std::string& display_name);

// To be given every event the host takes: notes the window's destruction by another client.
void NoteDisplayEvent(const SDL_Event& event);

// What has been lost so far. Asks the display anew, once, after its connection broke.
DisplayLoss Lost();

// In German, for standard error: the connection to the display broke off.
std::string DisplayLostMessage(const std::string& display_name);

}  // namespace magazin
