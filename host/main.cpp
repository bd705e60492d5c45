// magazin: reads one issue of a disk magazine, on an emulated PC, in the host the user asks for.
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/headless/events.h"
#include "host/headless/headless_run.h"
#include "host/options.h"
#include "host/session.h"
#include "host/terminal/capabilities.h"
#include "host/terminal/terminal_host.h"
#include "host/window_launcher.h"
#include "platform/program_end.h"

namespace magazin {
namespace {

// Parses the arguments and takes the first way that applies: an error message, the help, the
// version, the window, the terminal or the headless run. The order decides between options given
// together, so help wins over version and the window over headless. The last two ways share one
// SessionCall and differ in the function they give RunSession, which makes the host or returns a
// message. The result is the exit status.
int Run(const std::vector<std::string>& arguments, const std::string& argv0) {
  auto parsed = ParseOptions(arguments);
  if (auto* message = std::get_if<std::string>(&parsed)) {
    std::cerr << "magazin: " << *message << "\nMehr mit: magazin --help\n";
    return ExitUsage;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.help) {
    std::cout << HelpText;
    return ExitLeft;
  }
  if (options.version) {
    std::cout << VersionText;
    return ExitLeft;
  }
  if (options.window) {
    // The window gets a newly built argument list: just these four switches, when set, and then
    // the issue directory.
    std::vector<std::string> window_arguments;
    if (options.aspect) window_arguments.emplace_back("--aspect");
    if (options.no_mouse) window_arguments.emplace_back("--no-mouse");
    if (options.lf) window_arguments.emplace_back("--lf");
    if (options.utf8) window_arguments.emplace_back("--utf8");
    window_arguments.push_back(options.issue_directory);
    return LaunchWindow(argv0, window_arguments);
  }

  const SessionCall call{options.issue_directory, argv0, !options.no_mouse, nullptr, {options.lf, options.utf8}};
  if (!options.headless) {
    // The reader in the terminal it was started from.
    const TerminalHost::Settings settings{ChooseCaps(options.colours, ReadTerminalEnvironment()), !options.no_mouse};
    return RunSession(call, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
      auto opened = TerminalHost::Open(settings);
      if (auto* failure = std::get_if<std::string>(&opened)) return *failure;
      // The pointer can only be moved, and it has to become a pointer to the base type that the
      // function returns.
      return std::unique_ptr<SessionHost>(std::move(std::get<std::unique_ptr<TerminalHost>>(opened)));
    });
  }

  // A bad event list is a wrong call, told before anything runs.
  auto events = ParseEvents(options.input);
  if (auto* message = std::get_if<std::string>(&events)) {
    std::cerr << "magazin: " << *message << "\n";
    return ExitUsage;
  }
  ScreenOutputs outputs{options.dump_file, options.text_file, options.screenshot_file};
  // Moves the events and the output paths out of Run's local variables, so it is good for one call
  // only.
  return RunSession(call, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    return std::make_unique<HeadlessRun>(std::move(std::get<std::vector<InputEvent>>(events)), std::move(outputs));
  });
}

}  // namespace
}  // namespace magazin

int main(int argc, char** argv) {
  // The program's own name is left out of the list and handed to Run separately.
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return magazin::Run(arguments, argc > 0 ? argv[0] : "magazin");
}
