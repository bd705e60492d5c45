// magazin: reads one issue of a disk magazine, on an emulated PC, in the host the user asks for.
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "host/headless/events.h"
#include "host/headless/headless_host.h"
#include "host/options.h"
#include "host/png_file.h"
#include "host/screen_text.h"
#include "host/session.h"
#include "host/window_launcher.h"
#include "host/terminal/capabilities.h"
#include "host/terminal/terminal_host.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/vga_picture.h"

namespace magazin {
namespace {

// Writes `bytes` to a file, or to standard output for "-"; false, with a message, on failure.
bool WriteOutput(const std::string& path, const std::string& bytes) {
  std::FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && path == "-") written = std::fflush(file) == 0 && written;
  if (file != nullptr && path != "-") written = std::fclose(file) == 0 && written;
  if (!written) {
    std::cerr << "magazin: Die Datei " << path << " kann nicht geschrieben werden: " << std::strerror(errno) << "\n";
  }
  return written;
}

// The reader in the terminal it was started from. The terminal is back as it was before
// anything is printed, whichever way the run ends.
int RunInTerminal(const Options& options, const std::string& argv0) {
  if (std::string failure = CheckIssueDirectory(options.issue_directory); !failure.empty()) {
    std::cerr << "magazin: " << failure << "\n";
    return ExitUsage;
  }
  TerminalHost::Settings settings{ChooseCaps(options.colours, ReadTerminalEnvironment()), !options.no_mouse};
  auto opened = TerminalHost::Open(settings);
  if (auto* message = std::get_if<std::string>(&opened)) {
    std::cerr << "magazin: " << *message << "\n";
    return ExitUsage;
  }
  TerminalHost& host = *std::get<std::unique_ptr<TerminalHost>>(opened);

  Machine machine(MakeMachineConfig(options.issue_directory, argv0, !options.no_mouse));
  machine.SetHost(&host);
  int status = ExitLeft;
  try {
    status = RunProgramOn(machine);
  } catch (const std::exception& failure) {
    host.Restore();
    std::cerr << "magazin: Interner Fehler: " << failure.what() << "\n";
    return ExitRunTimeError;
  }
  host.Restore();
  PrintConsole(machine, status);
  return status;
}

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
    std::vector<std::string> window_arguments;
    if (options.aspect) window_arguments.emplace_back("--aspect");
    if (options.no_mouse) window_arguments.emplace_back("--no-mouse");
    window_arguments.push_back(options.issue_directory);
    return LaunchWindow(argv0, window_arguments);
  }
  if (!options.headless) return RunInTerminal(options, argv0);
  auto events = ParseEvents(options.input);
  if (auto* message = std::get_if<std::string>(&events)) {
    std::cerr << "magazin: " << *message << "\n";
    return ExitUsage;
  }
  if (std::string failure = CheckIssueDirectory(options.issue_directory); !failure.empty()) {
    std::cerr << "magazin: " << failure << "\n";
    return ExitUsage;
  }

  Machine machine(MakeMachineConfig(options.issue_directory, argv0, !options.no_mouse));
  HeadlessHost host(std::move(std::get<std::vector<InputEvent>>(events)));
  machine.SetHost(&host);
  int status = RunProgramOn(machine);

  bool written = true;
  if (!options.dump_file.empty()) {
    auto bytes = machine.video.Bytes();
    written = WriteOutput(options.dump_file, std::string(bytes.begin(), bytes.end())) && written;
  }
  if (!options.text_file.empty()) written = WriteOutput(options.text_file, ScreenText(machine.video)) && written;
  if (!options.screenshot_file.empty()) {
    Picture picture;
    RenderPicture(machine, picture);
    std::string failure = WritePng(options.screenshot_file, picture);
    if (!failure.empty()) std::cerr << "magazin: " << failure << "\n";
    written = failure.empty() && written;
  }

  PrintConsole(machine, status);
  return written ? status : ExitUsage;
}

}  // namespace
}  // namespace magazin

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return magazin::Run(arguments, argc > 0 ? argv[0] : "magazin");
}
