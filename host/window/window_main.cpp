// magazin-window: the reader in a window of its own, with the real glyphs; `magazin --window`
// starts it, so that runs in the terminal and headless never load SDL.
#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "session/console_print.h"
#include "session/options.h"
#include "session/reading_places.h"
#include "session/screen_text.h"
#include "session/session.h"
#include "host/window/quiet_stderr.h"
#include "host/window/window_host.h"
#include "platform/program_end.h"

namespace {

// A desktop session that would show a box and let the user answer it: a display is named, and
// the session is a desktop's (as its session manager or the display manager says).
bool DesktopAnswers() {
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  return (set("DISPLAY") || set("WAYLAND_DISPLAY")) &&
         (set("XDG_CURRENT_DESKTOP") || set("XDG_SESSION_DESKTOP") || set("DESKTOP_SESSION"));
}

void ShowFailureBox(const std::string& errors) {
  std::string text = errors;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Without a display there is no box either; the text is on standard error all the same, and
  // what the libraries say of the display they could not reach is not.
  const magazin::QuietStderr quiet;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "magazin", text.c_str(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace magazin;
  // argv[0] is the name magazin was started by: it chooses the contents file.
  const std::string argv0 = argc > 0 ? argv[0] : "magazin";
  // The arguments magazin was given, read by its table; started on its own, a window is what is asked for.
  std::vector<std::string> arguments{"--window"};
  arguments.insert(arguments.end(), argv + (argc > 0 ? 1 : 0), argv + argc);
  auto read = ReadCommandLine(arguments);
  if (const int* status = std::get_if<int>(&read)) return *status;
  const Options& call = std::get<Options>(read);
  std::string errors;
  const std::unique_ptr<PlaceStore> places = NativePlaces(call.weiter);
  const int status = RunSession({call.issue_directory, argv0, !call.no_mouse, &errors, {call.lf, call.utf8}, places.get()},
                    [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
                      WindowOptions options;
                      options.aspect = call.aspect;
                      options.check_dropped = [&](const std::string& path) {
                        std::string failure = CheckIssuePath(path, argv0);
                        return failure.empty() ? failure : "magazin: " + failure;
                      };
                      std::string failure;
                      std::unique_ptr<WindowHost> host = WindowHost::Open(std::move(options), failure);
                      if (!host) return failure;
                      return std::unique_ptr<SessionHost>(std::move(host));
                    });
  // Ended by a signal: as any program it ends, dying of it.
  if (const int signal_number = WindowHost::EndingSignal(); signal_number != 0) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  // Started from the desktop, nobody reads standard error: what went wrong is shown in a box too.
  // From a terminal the text is there already, and without a desktop nobody could answer a box.
  if (!errors.empty() && ::isatty(STDERR_FILENO) == 0 && DesktopAnswers()) ShowFailureBox(errors);
  return status;
}
