// The one way a run goes, for every host: the machine built for the issue, the run, one
// exception boundary, the host restored, what the program printed written out, the status.
#include "session/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <vector>

#include "program/app/main_sequence.h"
#include "program/app/shelf.h"
#include "program/core/pgm_ctr.h"
#include "program/core/program_state.h"
#include "session/boundary.h"
#include "session/issue_hints.h"
#include "session/rom_font.h"
#include "session/screen_text.h"
#include "session/system_reasons.h"
#include "platform/program_end.h"
#include "platform/runtime_error.h"
#include "volume/directory_volume.h"
#include "volume/issue/open_issue.h"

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

// What a shelf is called: the last name of its path; for "." or "..", that directory's own.
std::string ShelfName(const std::string& path) {
  auto last_name = [](std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    const std::size_t slash = text.find_last_of('/');
    return slash == std::string::npos || text.size() == 1 ? text : text.substr(slash + 1);
  };
  std::string name = last_name(path);
  if (name == "." || name == "..") {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      name = last_name(real);
      std::free(real);
    }
  }
  return name;
}

// The shelf run until an issue is chosen; nothing when it ended, as `outcome` then says.
std::optional<std::size_t> ChooseFromShelf(Machine& machine, Shelf& shelf, ProgramOutcome& outcome) {
  Program program(machine);
  try {
    return RunShelf(program, shelf);
  } catch (const ProgramEnd& end) {
    outcome = ProgramOutcome{end, {}, false};
  }
  return std::nullopt;
}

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

Shelf ShelfOf(const OpenedIssue& opened) {
  Shelf shelf{ShelfName(opened.display_name), {}, {}};
  for (const VolumePath& folder : opened.shelf) {
    std::string dos_path;
    for (const std::string& name : folder) {
      if (!dos_path.empty()) dos_path += '\\';
      dos_path += name;
    }
    shelf.folders.push_back(std::move(dos_path));
  }
  return shelf;
}

std::vector<std::string> IssueHints(const std::string& display_name, const ProgramEnd& end, const Program& program,
                                    const Machine& machine, const std::vector<std::string>& names_tried,
                                    const TextMode& reading) {
  return HintsAfter(display_name, ProgramOutcome{end, program.ContentsFile, !program.IssueTitle.empty()}, machine,
                    names_tried, reading);
}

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
    std::cerr << LocaleText(text) << std::flush;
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
  // The issue whose run ended the session, for the hints; none when the shelf's run did.
  std::optional<std::string> hints_for;
  auto start_machine = [&](const std::shared_ptr<Volume>& drive) {
    machine.emplace(MakeMachineConfig(drive, call.argv0, call.mouse, call.text_mode));
    machine->SetHost(&host);
  };
  const std::optional<std::string> internal_error = RunBounded([&] {
    for (;;) {
      if (issue->shelf.empty()) {
        start_machine(issue->drive);
        outcome = RunProgramFor(*machine);
        hints_for = issue->display_name;
      } else {
        // Each issue chosen runs on a machine of its own, over a drive rooted in its folder, as
        // if the reader had been started there. Leaving it comes back to the shelf, printing
        // nothing; any other end (an error, the host stopping the run) ends the session.
        Shelf shelf = ShelfOf(*issue);
        for (;;) {
          start_machine(issue->drive);
          hints_for.reset();
          const std::optional<std::size_t> chosen = ChooseFromShelf(*machine, shelf, outcome);
          if (!chosen) break;
          const OpenedIssue chosen_issue = IssueOnShelf(*issue, *chosen);
          start_machine(chosen_issue.drive);
          outcome = RunProgramFor(*machine);
          hints_for = chosen_issue.display_name;
          if (!outcome.end.by_program || outcome.end.status != ExitLeft) break;
        }
      }
      // Another issue to read in the same host: what this run printed on leaving is not shown.
      std::optional<std::string> next = host.NextIssue();
      if (!next) break;
      std::optional<OpenedIssue> next_issue = open_issue(*next);
      if (!next_issue) break;  // gone since it was dropped: the run ends as it ended
      issue = std::move(next_issue);
    }
  }).internal_error;
  host.Restore();
  if (internal_error) {
    report(InternalErrorMessage(*internal_error));
    return ExitInternalError;
  }
  machine->SetHost(nullptr);
  bool written = host.WriteEnd(*machine);
  const int status = outcome.end.status;
  if (status == ExitLeft) {
    // The title printed on leaving is output like any other: when it is lost, the run failed.
    const std::string failure = PrintConsole(*machine, status);
    if (!failure.empty()) report("magazin: " + failure + "\n");
    written = failure.empty() && written;
  } else {
    report(ConsoleText(machine->ConsoleTranscript()));
  }
  if (hints_for) {
    for (const std::string& hint : HintsAfter(*hints_for, outcome, *machine, contents_names, call.text_mode)) {
      report("magazin: " + hint + "\n");
    }
  }
  return written ? status : ExitUsage;
}

std::string PrintConsole(const Machine& machine, int status) {
  const std::string console = LocaleText(ConsoleText(machine.ConsoleTranscript()));
  if (status != ExitLeft) {
    std::cerr << console << std::flush;
    return {};
  }
  // Through stdio, which std::cout shares, so that errno tells why a write or the flush failed.
  errno = 0;
  const bool written = std::fwrite(console.data(), 1, console.size(), stdout) == console.size();
  if (written && std::fflush(stdout) == 0) return {};
  const int reason = errno != 0 ? errno : EIO;
  std::clearerr(stdout);
  // A terminal that has hung up answers every write with EIO. Nobody is left to read the title
  // there, and the run ends as a lost terminal's run does: that is no output lost.
  struct stat info {};
  if (reason == EIO && ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode)) return {};
  return "Die Standardausgabe kann nicht geschrieben werden: " + SystemReason(reason) + ".";
}

}  // namespace magazin
