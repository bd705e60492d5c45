// magazin: reads one issue of a disk magazine, on an emulated PC, in the host the user asks for.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "app/main_sequence.h"
#include "app/program.h"
#include "host/headless/events.h"
#include "host/headless/headless_host.h"
#include "host/options.h"
#include "host/png_file.h"
#include "host/rom_font.h"
#include "host/screen_text.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/vga_picture.h"

extern char** environ;

namespace magazin {
namespace {

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  return buffer.data();
}

std::vector<std::string> HostEnvironment() {
  std::vector<std::string> variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) variables.emplace_back(*entry);
  return variables;
}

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
  if (!options.headless) {
    std::cerr << "magazin: Bisher gibt es nur den Lauf ohne Bildschirm: magazin --headless ...\n";
    return ExitUsage;
  }
  auto events = ParseEvents(options.input);
  if (auto* message = std::get_if<std::string>(&events)) {
    std::cerr << "magazin: " << *message << "\n";
    return ExitUsage;
  }
  struct stat info {};
  if (::stat(options.issue_directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::cerr << "magazin: Das Heftverzeichnis " << options.issue_directory << " gibt es nicht.\n";
    return ExitUsage;
  }

  MachineConfig config;
  config.issue_directory = options.issue_directory;
  config.environment = BuildEnvironmentBlock(HostEnvironment(), DosProgramPath(argv0, CurrentDirectory()));
  config.mouse_installed = !options.no_mouse;
  config.rom_font = MakeRomFont();
  Machine machine(std::move(config));
  Program program(machine);
  HeadlessHost host(std::move(std::get<std::vector<InputEvent>>(events)));
  machine.SetHost(&host);

  int status = ExitLeft;
  try {
    RunMainSequence(program);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }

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

  std::string console = ConsoleText(machine.ConsoleTranscript());
  (status == ExitLeft ? std::cout : std::cerr) << console << std::flush;
  return written ? status : ExitUsage;
}

}  // namespace
}  // namespace magazin

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return magazin::Run(arguments, argc > 0 ? argv[0] : "magazin");
}
