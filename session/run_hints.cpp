// The hints the reader prints after what the program printed, when the issue did not read as it
// should: what the program left of the run, looked at again.
#include "session/run_hints.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "program/core/pgm_ctr.h"
#include "program/core/program_state.h"
#include "platform/machine.h"
#include "platform/runtime_error.h"
#include "session/issue_hints.h"

namespace magazin {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

ProgramOutcome OutcomeOf(const ProgramEnd& end, const Program& program) {
  return ProgramOutcome{end, program.ContentsFile, !program.IssueTitle.empty()};
}

std::vector<std::string> HintsAfterRun(const std::string& display_name, const ProgramOutcome& outcome,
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

  // An article's hints look no further than the run kept of it as it read it.
  constexpr std::size_t ContentsBytes = 64 * 1024, TextBytes = Dos::FirstBytesKept;
  constexpr std::size_t Named = 3;  // files named one by one; the rest are counted
  std::vector<std::string> hints;
  std::vector<std::string> file_hints;
  std::size_t more = 0;
  std::string read_again;
  for (const VolumePath& path : machine.dos.Opened()) {
    if (path.empty()) continue;
    const std::string& name = path.back();
    if (SameName(name, outcome.contents_file)) {
      std::vector<std::string> found = ContentsFileHints(name, machine.dos.FirstBytes(path, ContentsBytes, read_again), end, reading);
      hints.insert(hints.end(), found.begin(), found.end());
    } else if (std::optional<std::string> hint = TextFileHint(name, machine.dos.FirstBytes(path, TextBytes, read_again), reading)) {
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

std::vector<std::string> IssueHints(const std::string& display_name, const ProgramEnd& end, const Program& program,
                                    const Machine& machine, const std::vector<std::string>& names_tried,
                                    const TextMode& reading) {
  return HintsAfterRun(display_name, OutcomeOf(end, program), machine, names_tried, reading);
}

}  // namespace magazin
