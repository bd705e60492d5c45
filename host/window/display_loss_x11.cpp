// The window's display watched for going away, through Xlib's error handlers; built where Xlib is.
#include "host/window/display_loss.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "session/screen_text.h"
#include "platform/program_end.h"

// Last: Xlib's macros (None, Bool, Status) would otherwise rename what the headers above declare.
#include <X11/Xlib.h>

namespace magazin {

namespace {

// Xlib's handlers are the process's, not a display's: the state they note is too.
struct Watched {
  bool active = false;
  unsigned long window = 0;  // the X window's id
  Display* display = nullptr;  // the connection it is on
  std::string display_name;
  Uint32 wake_event = 0;    // pushed when the connection breaks, so that SDL_WaitEvent returns
  bool window_destroyed = false;
  bool connection_broken = false;
  DisplayLoss settled = DisplayLoss::Nothing;  // once the broken connection has been looked into
  int stderr_fd = -1;                       // standard error as it was when the watch began
  std::string lost_text;                    // written when the process has to end in the handler
};

Watched watched;

// Whether the display is still there once the watched connection broke: another client may have
// closed this connection alone (xkill does), and then a new connection to the display opens.
DisplayLoss Settle() {
  if (watched.settled == DisplayLoss::Nothing) {
    Display* probe = XOpenDisplay(watched.display_name.c_str());
    watched.settled = probe != nullptr ? DisplayLoss::Window : DisplayLoss::Display;
    if (probe != nullptr) XCloseDisplay(probe);
  }
  return watched.settled;
}

// Errors of single requests (a window already destroyed, say) are no reason to end; Xlib's own
// handler would print them and exit.
int NoteError(Display*, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && error->resourceid == watched.window) {
    watched.window_destroyed = true;
  }
  return 0;
}

// Where Xlib would end the process itself (with status 1 and its own English text): the reader
// ends here instead, in its own words and with its own status.
[[noreturn]] void EndInOwnWords() {
  if (watched.stderr_fd >= 0) {
    const std::string& text = watched.lost_text;
    [[maybe_unused]] const ssize_t written = ::write(watched.stderr_fd, text.data(), text.size());
  }
  ::_exit(ExitUsage);
}

int NoteBrokenConnection(Display* display) {
#ifdef MAGAZIN_X11_IO_EXIT_HANDLER
  // Only the window's own connection is kept from ending the process; a broken connection of
  // SDL's others (it opens more than one) would end it once this returns.
  if (display != watched.display) EndInOwnWords();
  const bool first = !watched.connection_broken;
  watched.connection_broken = true;
  // Waking SDL's wait goes over another of its connections to the same display. Where the
  // display itself went away, that one is dead too, and Xlib would end the process on it with
  // its own status 1: so whether the display is still there is asked here, at once, and a display
  // that is gone ends the reader in its own words, as the host would.
  if (first && Settle() == DisplayLoss::Display) EndInOwnWords();
  if (first && watched.wake_event != 0) {
    SDL_Event event{};
    event.type = watched.wake_event;
    SDL_PushEvent(&event);
  }
  return 0;
#else
  // This Xlib ends the process once the handler returns.
  static_cast<void>(display);
  EndInOwnWords();
#endif
}

#ifdef MAGAZIN_X11_IO_EXIT_HANDLER
// Returning keeps the process alive; Xlib takes the connection for dead and sends nothing more.
void KeepRunning(Display*, void*) {}
#endif

}  // namespace

void WatchDisplay(SDL_Window* window, const std::string& display_name) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  watched = Watched{};
  watched.active = true;
  watched.window = info.info.x11.window;
  watched.display = info.info.x11.display;
  watched.display_name = display_name;
  watched.wake_event = SDL_RegisterEvents(1);
  if (watched.wake_event == static_cast<Uint32>(-1)) watched.wake_event = 0;
  watched.stderr_fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  watched.lost_text = LocaleText("magazin: " + DisplayLostMessage(display_name) + "\n");
  XSetErrorHandler(NoteError);
  XSetIOErrorHandler(NoteBrokenConnection);
#ifdef MAGAZIN_X11_IO_EXIT_HANDLER
  XSetIOErrorExitHandler(info.info.x11.display, KeepRunning, nullptr);
#endif
  // The window's destruction comes as an X event that SDL passes on only as a system event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void NoteDisplayEvent(const SDL_Event& event) {
  if (!watched.active || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& x_event = message.msg.x11.event;
  if (x_event.type == DestroyNotify && x_event.xdestroywindow.window == watched.window) {
    watched.window_destroyed = true;
  }
}

DisplayLoss Lost() {
  if (!watched.active) return DisplayLoss::Nothing;
  if (watched.connection_broken) return Settle();
  return watched.window_destroyed ? DisplayLoss::Window : DisplayLoss::Nothing;
}

std::string DisplayLostMessage(const std::string& display_name) {
  return "Die Verbindung zur Anzeige " + display_name + " ist abgebrochen.";
}

}  // namespace magazin
