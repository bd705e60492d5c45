// What every host does around a run: the machine built for the issue, the run, the end printed.
#include "host/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <vector>

#include "app/main_sequence.h"
#include "app/program.h"
#include "host/rom_font.h"
#include "host/screen_text.h"
#include "platform/program_end.h"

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

}  // namespace

MachineConfig MakeMachineConfig(const std::string& issue_directory, const std::string& argv0, bool mouse) {
  MachineConfig config;
  config.issue_directory = issue_directory;
  config.environment = BuildEnvironmentBlock(HostEnvironment(), DosProgramPath(argv0, CurrentDirectory()));
  config.mouse_installed = mouse;
  config.rom_font = MakeRomFont();
  return config;
}

std::string CheckIssueDirectory(const std::string& issue_directory) {
  struct stat info {};
  if (::stat(issue_directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
  return "Das Heftverzeichnis " + issue_directory + " gibt es nicht.";
}

int RunProgramOn(Machine& machine) {
  Program program(machine);
  try {
    RunMainSequence(program);
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

void PrintConsole(const Machine& machine, int status) {
  std::string console = ConsoleText(machine.ConsoleTranscript());
  (status == ExitLeft ? std::cout : std::cerr) << console << std::flush;
}

}  // namespace magazin
