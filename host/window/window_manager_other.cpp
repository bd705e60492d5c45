// Whether a window manager looks after the window, where the build has no Xlib: SDL's drivers
// there all have one that acts on full screen, and none has a title of the time before UTF-8.
#include "host/window/window_manager.h"

namespace magazin {

bool HasWindowManager(SDL_Window*) { return true; }

void SetSizeHints(SDL_Window*, Size, Size) {}

void SetLegacyTitle(SDL_Window*, std::string_view) {}

}  // namespace magazin
