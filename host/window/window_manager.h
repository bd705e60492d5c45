// Whether a window manager looks after the window: without one, nobody acts on a request for
// full screen.
#pragma once

#include <SDL_video.h>

namespace magazin {

// False only on an X server where no window manager has announced itself (as EWMH has it, on
// the root window); on Wayland the compositor is always there.
bool HasWindowManager(SDL_Window* window);

}  // namespace magazin
