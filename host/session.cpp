// The one way a run goes, for every host: the machine built for the issue, the run, one
// exception boundary, the host restored, what the program printed written out, the status.
#include "host/session.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <iostream>
#include <optional>
#include <vector>

#include "app/main_sequence.h"
#include "core/pgm_ctr.h"
#include "core/program_state.h"
#include "host/issue_hints.h"
#include "host/rom_font.h"
#include "host/screen_text.h"
#include "platform/program_end.h"
#include "platform/runtime_error.h"
#include "volume/directory_volume.h"
#include "volume/open_issue.h"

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

// What the program left of a run beyond its status: what the hints look at.
struct ProgramOutcome {
  ProgramEnd end;
  std::string contents_file;
  bool title_read = false;  // the contents file was found and its title read
};

ProgramOutcome RunProgramFor(Machine& machine) {
  Program program(machine);
  ProgramOutcome outcome;
  try {
    RunMainSequence(program);
  } catch (const ProgramEnd& end) {
    outcome.end = end;
  }
  outcome.contents_file = program.ContentsFile;
  outcome.title_read = !program.IssueTitle.empty();
  return outcome;
}

// The first bytes of a file of the drive.
std::string FirstBytes(Volume& drive, const VolumePath& path, std::size_t limit) {
  int error = 0;
  std::unique_ptr<VolumeFile> file = drive.Open(path, error);
  if (!file) return {};
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const std::ptrdiff_t read = file->Read(bytes.data() + got, limit - got);
    if (read <= 0) break;
    got += static_cast<std::size_t>(read);
  }
  bytes.resize(got);
  return bytes;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The lines the reader adds after what the program printed, when the issue did not read as it
// should: the contents file's faulty line, files it opened with converted line ends or UTF-8
// text, where a contents file was looked for. Only files the program opened are looked at again.
std::vector<std::string> HintsAfter(const std::string& display_name, const ProgramOutcome& outcome,
                                    const Machine& machine, const std::vector<std::string>& names_tried,
                                    const TextMode& reading) {
  const ProgramEnd& ended = outcome.end;
  // The issue error before the title is read is the missing contents file; after it, its format error.
  if (ended.status == ExitIssueError && !outcome.title_read) return {MissingContentsHint(display_name, names_tried)};
  RunEnd end = RunEnd::Other;
  if (ended.status == ExitLeft) end = RunEnd::Left;
  if (ended.status == ExitIssueError) end = RunEnd::FormatError;
  if (ended.status == ExitRunTimeError && ended.error_number == error::InputPastEnd &&
      (ended.code_position == pgm_ctr::ReadIssueTitle || ended.code_position == pgm_ctr::ReadFirstEntry)) {
    end = RunEnd::InputPastEnd;
  }
  if (end == RunEnd::Other) return {};
  Volume& drive = machine.dos.Drive();

  constexpr std::size_t ContentsBytes = 64 * 1024, TextBytes = 4096;
  constexpr std::size_t Named = 3;  // files named one by one; the rest are counted
  std::vector<std::string> hints;
  std::vector<std::string> file_hints;
  std::size_t more = 0;
  for (const VolumePath& path : machine.dos.Opened()) {
    if (path.empty()) continue;
    const std::string& name = path.back();
    if (SameName(name, outcome.contents_file)) {
      std::vector<std::string> found = ContentsFileHints(name, FirstBytes(drive, path, ContentsBytes), end, reading);
      hints.insert(hints.end(), found.begin(), found.end());
    } else if (std::optional<std::string> hint = TextFileHint(name, FirstBytes(drive, path, TextBytes), reading)) {
      if (file_hints.size() < Named) {
        file_hints.push_back(*hint);
      } else {
        ++more;
      }
    }
  }
  // A contents file that did not read well says what the files it names would say.
  if (!hints.empty()) return hints;
  if (more > 0) {
    file_hints.push_back("(und " + std::to_string(more) + (more == 1 ? " weitere Datei" : " weitere Dateien") + " ebenso)");
  }
  return file_hints;
}

}  // namespace

std::vector<std::string> ContentsFileNames(const std::string& argv0) {
  const std::string path = DosProgramPath(argv0, CurrentDirectory());
  std::string name = path.substr(path.find_last_of("\\:") + 1);
  name = name.substr(0, name.find('.'));
  std::vector<std::string> names;
  if (!name.empty() && name != "MAGAZIN") names.push_back(name + ".INI");
  names.emplace_back("MAGAZIN.INI");
  return names;
}

std::string CheckIssuePath(const std::string& path, const std::string& argv0) {
  auto opened = OpenIssuePath(path, ContentsFileNames(argv0));
  if (auto* failure = std::get_if<IssuePathFailure>(&opened)) return failure->message;
  return {};
}

MachineConfig MakeMachineConfig(std::shared_ptr<Volume> drive, const std::string& argv0, bool mouse,
                                TextMode text_mode) {
  MachineConfig config;
  config.volume = std::move(drive);
  config.text_mode = text_mode;
  config.environment = BuildEnvironmentBlock(HostEnvironment(), DosProgramPath(argv0, CurrentDirectory()));
  config.mouse_installed = mouse;
  config.rom_font = MakeRomFont();
  return config;
}

MachineConfig MakeMachineConfig(const std::string& issue_directory, const std::string& argv0, bool mouse,
                                TextMode text_mode) {
  return MakeMachineConfig(std::make_shared<DirectoryVolume>(issue_directory), argv0, mouse, text_mode);
}

int RunProgramOn(Machine& machine) { return RunProgramFor(machine).end.status; }

int RunSession(const SessionCall& call, const HostOpener& open_host) {
  auto report = [&](const std::string& text) {
    std::cerr << text << std::flush;
    if (call.errors != nullptr) *call.errors += text;
  };
  const std::vector<std::string> contents_names = ContentsFileNames(call.argv0);
  auto open_issue = [&](const std::string& path) -> std::optional<OpenedIssue> {
    auto opened = OpenIssuePath(path, contents_names);
    if (auto* failure = std::get_if<IssuePathFailure>(&opened)) {
      report("magazin: " + failure->message + "\n");
      return std::nullopt;
    }
    return std::get<OpenedIssue>(std::move(opened));
  };
  std::optional<OpenedIssue> issue = open_issue(call.issue_path);
  if (!issue) return ExitUsage;
  auto opened = open_host();
  if (auto* failure = std::get_if<std::string>(&opened)) {
    report("magazin: " + *failure + "\n");
    return ExitUsage;
  }
  SessionHost& host = *std::get<std::unique_ptr<SessionHost>>(opened);

  std::optional<Machine> machine;
  ProgramOutcome outcome;
  std::optional<std::string> internal_error;
  try {
    for (;;) {
      machine.emplace(MakeMachineConfig(issue->drive, call.argv0, call.mouse, call.text_mode));
      machine->SetHost(&host);
      outcome = RunProgramFor(*machine);
      // Another issue to read in the same host: what this run printed on leaving is not shown.
      std::optional<std::string> next = host.NextIssue();
      if (!next) break;
      std::optional<OpenedIssue> next_issue = open_issue(*next);
      if (!next_issue) break;  // gone since it was dropped: the run ends as it ended
      issue = std::move(next_issue);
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
  const int status = outcome.end.status;
  if (status == ExitLeft) {
    PrintConsole(*machine, status);
  } else {
    report(ConsoleText(machine->ConsoleTranscript()));
  }
  for (const std::string& hint : HintsAfter(issue->display_name, outcome, *machine, contents_names, call.text_mode)) {
    report("magazin: " + hint + "\n");
  }
  return written ? status : ExitUsage;
}

void PrintConsole(const Machine& machine, int status) {
  std::string console = ConsoleText(machine.ConsoleTranscript());
  (status == ExitLeft ? std::cout : std::cerr) << console << std::flush;
}

}  // namespace magazin
