// Whether a window manager looks after the window, where the build has no Xlib: SDL's drivers
// there all have one that acts on full screen.
#include "host/window/window_manager.h"

namespace magazin {

bool HasWindowManager(SDL_Window*) { return true; }

}  // namespace magazin
