// The one way a run goes, for every host: the machine built for the issue, the run, one
// exception boundary, the host restored, what the program printed written out, the status.
#include "session/session.h"

#include <unistd.h>

#include <algorithm>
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
#include "session/reading_places.h"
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

// Between the machine and its host: notes where the reader stands at each wait, until the host
// leads the program out, so that a run closed from outside keeps the place it was closed at.
class PlaceMarker final : public InputHost {
 public:
  explicit PlaceMarker(SessionHost& host) : host_(host) {}
  void Poll(Machine& machine, PollKind kind) override {
    if (program_ != nullptr && !host_.LeadingOut()) mark_ = program_->Place();
    host_.Poll(machine, kind);
  }
  // The program whose place is noted, from its start to its end.
  void Follow(const Program* program) {
    program_ = program;
    if (program != nullptr) mark_.reset();
  }
  const std::optional<ReadingPlace>& Mark() const { return mark_; }

 private:
  SessionHost& host_;
  const Program* program_ = nullptr;
  std::optional<ReadingPlace> mark_;
};

ProgramOutcome RunProgramFor(Machine& machine, const std::optional<ReadingPlace>& resume = std::nullopt,
                             PlaceMarker* marker = nullptr) {
  Program program(machine);
  program.Resume = resume;
  if (marker != nullptr) marker->Follow(&program);
  ProgramEnd end;
  try {
    RunMainSequence(program);
  } catch (const ProgramEnd& ended) {
    end = ended;
  }
  if (marker != nullptr) marker->Follow(nullptr);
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
  auto open_issue = [&](const std::string& path,
                        std::shared_ptr<DirectoryVolume> listed = nullptr) -> std::optional<OpenedIssue> {
    auto opened = OpenIssuePath(path, contents_names, std::move(listed));
    if (auto* failure = std::get_if<IssuePathFailure>(&opened)) {
      report("magazin: " + failure->message + "\n");
      return std::nullopt;
    }
    return std::get<OpenedIssue>(std::move(opened));
  };
  std::optional<OpenedIssue> issue = open_issue(call.issue_path, call.listed_issue);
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
  PlaceMarker marker(host);
  auto start_machine = [&](const std::shared_ptr<Volume>& drive) {
    machine.emplace(MakeMachineConfig(drive, call.argv0, call.mouse, call.text_mode));
    machine->SetHost(&marker);
  };
  // With --weiter: the places kept so far, and those this session keeps.
  const PlaceBook book = call.places != nullptr ? call.places->Load() : PlaceBook();
  PlaceBook kept;
  std::string issue_path = call.issue_path;
  // An issue run where it was left, keeping where it is left when the reader leaves it.
  auto run_issue = [&](const std::string& shelf_folder) {
    std::optional<IssueIdentity> identity;
    if (call.places != nullptr) {
      if (const std::optional<std::uint64_t> hash = ContentsHash(*machine, contents_names)) {
        identity = IssueIdentity{PlaceKey(issue_path, shelf_folder), *hash};
      }
    }
    outcome = RunProgramFor(*machine, identity ? book.IssuePlace(*identity) : std::nullopt, &marker);
    if (identity && outcome.end.status == ExitLeft && marker.Mark()) kept.KeepIssuePlace(*identity, *marker.Mark());
  };
  const std::optional<std::string> internal_error = RunBounded([&] {
    for (;;) {
      if (issue->shelf.empty()) {
        start_machine(issue->drive);
        run_issue({});
        hints_for = issue->display_name;
      } else {
        // Each issue chosen runs on a machine of its own, over a drive rooted in its folder, as
        // if the reader had been started there. Leaving it comes back to the shelf, printing
        // nothing; any other end (an error, the host stopping the run) ends the session.
        Shelf shelf = ShelfOf(*issue);
        const std::string shelf_key = call.places != nullptr ? PlaceKey(issue_path) : std::string();
        if (const std::optional<std::string> last = call.places != nullptr ? book.ShelfIssue(shelf_key) : std::nullopt) {
          const auto at = std::find(shelf.folders.begin(), shelf.folders.end(), *last);
          if (at != shelf.folders.end()) {
            const int selected = static_cast<int>(at - shelf.folders.begin()) + 1;
            shelf.place = ShelfPlace{selected, std::max(0, selected - ListRows)};
          }
        }
        for (;;) {
          start_machine(issue->drive);
          hints_for.reset();
          const std::optional<std::size_t> chosen = ChooseFromShelf(*machine, shelf, outcome);
          if (!chosen) break;
          if (call.places != nullptr) kept.KeepShelfIssue(shelf_key, shelf.folders[*chosen]);
          const OpenedIssue chosen_issue = IssueOnShelf(*issue, *chosen);
          start_machine(chosen_issue.drive);
          run_issue(shelf.folders[*chosen]);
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
      issue_path = *next;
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
  // Where the reader left off, kept whole or not at all once the session has ended as it ends
  // on leaving.
  if (call.places != nullptr && status == ExitLeft && kept.Size() > 0) {
    const std::string failure = call.places->Store([&](PlaceBook& stored) { stored.Merge(kept); });
    if (!failure.empty()) report("magazin: " + failure + "\n");
  }
  if (hints_for) {
    for (const std::string& hint : HintsAfterRun(*hints_for, outcome, *machine, contents_names, call.text_mode)) {
      report("magazin: " + hint + "\n");
    }
  }
  return written ? status : ExitUsage;
}

}  // namespace magazin
