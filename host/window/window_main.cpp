// magazin-window: the reader in a window of its own, with the real glyphs; `magazin --window`
// starts it, so that runs in the terminal and headless never load SDL.
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/session.h"
#include "host/window/window_host.h"
#include "host/window/window_options.h"
#include "platform/program_end.h"

int main(int argc, char** argv) {
  using namespace magazin;
  // argv[0] is the name magazin was started by: it chooses the contents file.
  const std::string argv0 = argc > 0 ? argv[0] : "magazin";
  auto parsed = ParseWindowCall(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (auto* message = std::get_if<std::string>(&parsed)) {
    std::cerr << "magazin: " << *message << "\n" << WindowUsage;
    return ExitUsage;
  }
  const WindowCall& call = std::get<WindowCall>(parsed);
  return RunSession({call.issue_directory, argv0, !call.no_mouse},
                    [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
                      WindowOptions options;
                      options.aspect = call.aspect;
                      std::string failure;
                      std::unique_ptr<WindowHost> host = WindowHost::Open(std::move(options), failure);
                      if (!host) return failure;
                      return std::unique_ptr<SessionHost>(std::move(host));
                    });
}
