// The window's display watched for going away, where the build has no Xlib: SDL reports what its
// drivers lose as a close.
#include "host/window/display_loss.h"

namespace magazin {

void WatchDisplay(SDL_Window*, const std::string&) {}
void NoteDisplayEvent(const SDL_Event&) {}
DisplayLoss Lost() { return DisplayLoss::Nothing; }

std::string DisplayLostMessage(const std::string& display_name) {
  return "Die Verbindung zur Anzeige " + display_name + " ist abgebrochen.";
}

}  // namespace magazin
