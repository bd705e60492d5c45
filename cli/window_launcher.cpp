// `magazin --window`: the window frontend is a program of its own, so that the other ways of
// running never load SDL.
#include "cli/window_launcher.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "session/screen_text.h"
#include "session/system_reasons.h"
#include "platform/program_end.h"

namespace magazin {

int LaunchWindow(const std::string& argv0, const std::vector<std::string>& arguments) {
  std::string self(4096, '\0');
  // readlink adds no terminating NUL, so the returned length cuts the buffer; a failed call gives
  // -1 and an empty path.
  ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
  std::string directory = length > 0 ? self.substr(0, static_cast<std::size_t>(length)) : std::string();
  // Keeps the slash: "/usr/bin/magazin" has its last one at 8, so 9 characters remain,
  // "/usr/bin/".
  directory = directory.substr(0, directory.find_last_of('/') + 1);
  std::string program = directory + "magazin-window";

  std::vector<std::string> all{argv0};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of `all`, which must stay unchanged until execv; the
  // list must end in a null pointer.
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());

  // A successful execv never returns, so from here on errno holds its failure.
  if (errno == ENOENT) {
    std::cerr << LocaleText("magazin: Die Fensterfassung ist nicht dabei (" + program +
                            " fehlt); sie braucht SDL2 beim Bauen.\n");
  } else {
    const std::string reason = SystemReason(errno);
    std::cerr << LocaleText("magazin: " + program + " lässt sich nicht starten: " + reason + "\n");
  }
  return ExitUsage;
}

}  // namespace magazin
