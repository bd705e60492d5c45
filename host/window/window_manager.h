// Whether a window manager looks after the window: without one, nobody acts on a request for
// full screen.
#pragma once

#include <SDL_video.h>

#include <string>
#include <string_view>

#include "host/window/viewport.h"

namespace magazin {

// False only on an X server where no window manager has announced itself (as EWMH has it, on
// the root window); on Wayland the compositor is always there.
bool HasWindowManager(SDL_Window* window);

// Puts the smallest and the largest size into the window's X11 size hints (WM_NORMAL_HINTS),
// keeping what else they hold. Nothing where the window is not on X11.
void SetSizeHints(SDL_Window* window, Size smallest, Size largest);

// The title as ICCCM has X11's WM_NAME: in Latin-1 (type STRING), each character Latin-1 has as
// itself and any other, and any byte that is no UTF-8, as '?'.
std::string Latin1Title(std::string_view utf8);

// Sets WM_NAME, to which SDL gives the bytes of the UTF-8 title, to Latin1Title; the UTF-8 title
// stays in _NET_WM_NAME. Nothing where the window is not on X11.
void SetLegacyTitle(SDL_Window* window, std::string_view utf8);

}  // namespace magazin
