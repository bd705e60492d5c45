// The one way a run goes, for every host: the machine built for the issue, the run, one
// exception boundary, the host restored, what the program printed written out, the status.
#include "host/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <optional>
#include <vector>

#include "app/main_sequence.h"
#include "core/program_state.h"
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

int RunSession(const SessionCall& call, const HostOpener& open_host) {
  auto report = [&](const std::string& text) {
    std::cerr << text << std::flush;
    if (call.errors != nullptr) *call.errors += text;
  };
  if (std::string failure = CheckIssueDirectory(call.issue_directory); !failure.empty()) {
    report("magazin: " + failure + "\n");
    return ExitUsage;
  }
  auto opened = open_host();
  if (auto* failure = std::get_if<std::string>(&opened)) {
    report("magazin: " + *failure + "\n");
    return ExitUsage;
  }
  SessionHost& host = *std::get<std::unique_ptr<SessionHost>>(opened);

  std::optional<Machine> machine;
  int status = ExitLeft;
  std::optional<std::string> internal_error;
  try {
    std::string issue_directory = call.issue_directory;
    for (;;) {
      machine.emplace(MakeMachineConfig(issue_directory, call.argv0, call.mouse));
      machine->SetHost(&host);
      status = RunProgramOn(*machine);
      // Another issue to read in the same host: what this run printed on leaving is not shown.
      std::optional<std::string> next = host.NextIssue();
      if (!next) break;
      issue_directory = *next;
    }
  } catch (const std::exception& failure) {
    internal_error = failure.what();
  } catch (...) {
    internal_error = "unbekannte Ausnahme";
  }
  host.Restore();
  if (internal_error) {
    report("magazin: Interner Fehler: " + *internal_error + "\n");
    return ExitInternalError;
  }
  machine->SetHost(nullptr);
  const bool written = host.WriteEnd(*machine);
  if (status == ExitLeft) {
    PrintConsole(*machine, status);
  } else {
    report(ConsoleText(machine->ConsoleTranscript()));
  }
  return written ? status : ExitUsage;
}

void PrintConsole(const Machine& machine, int status) {
  std::string console = ConsoleText(machine.ConsoleTranscript());
  (status == ExitLeft ? std::cout : std::cerr) << console << std::flush;
}

}  // namespace magazin
