// The one way a run goes, for every host: the machine built for the issue, the run, one
// exception boundary, the host restored, what the program printed written out, the status.
#include "session/session.h"

#include <unistd.h>

#include <exception>
#include <iostream>
#include <optional>
#include <vector>

#include "program/app/main_sequence.h"
#include "program/app/shelf.h"
#include "program/core/program_state.h"
#include "program/display/init_display.h"
#include "session/boundary.h"
#include "session/console_print.h"
#include "session/rom_font.h"
#include "session/run_hints.h"
#include "session/screen_text.h"
#include "session/shelf_names.h"
#include "platform/program_end.h"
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
  ProgramEnd end;
  try {
    RunMainSequence(program);
  } catch (const ProgramEnd& ended) {
    end = ended;
  }
  return OutcomeOf(end, program);
}

}  // namespace

std::vector<std::string> ContentsFileNames(const std::string& argv0) {
  return ContentsFileNamesOf(DosProgramPath(argv0, CurrentDirectory()));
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
    for (const std::string& hint : HintsAfterRun(*hints_for, outcome, *machine, contents_names, call.text_mode)) {
      report("magazin: " + hint + "\n");
    }
  }
  return written ? status : ExitUsage;
}

}  // namespace magazin
