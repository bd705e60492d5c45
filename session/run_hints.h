// The hints the reader prints after what the program printed, when the issue did not read as it
// should: what the program left of the run, looked at again.
#pragma once

#include <string>
#include <vector>

#include "platform/program_end.h"
#include "platform/text_file.h"

namespace magazin {

class Machine;
struct Program;

// What the program left of a run beyond its status: what the hints look at.
struct ProgramOutcome {
  ProgramEnd end;
  std::string contents_file;
  bool title_read = false;  // the contents file was found and its title read
};

// The program's outcome as its state holds it, for a run that ended with `end`.
ProgramOutcome OutcomeOf(const ProgramEnd& end, const Program& program);

// The hints for a run of the issue shown as `display_name` on `machine` that ended as `outcome`
// says, each a German line without the program's name: the contents file's faulty line, files
// it opened with converted line ends or UTF-8 text, where a contents file was looked for. Only
// files the program opened are looked at again.
std::vector<std::string> HintsAfterRun(const std::string& display_name, const ProgramOutcome& outcome,
                                       const Machine& machine, const std::vector<std::string>& names_tried,
                                       const TextMode& reading);

// The same for a run whose program state is at hand.
std::vector<std::string> IssueHints(const std::string& display_name, const ProgramEnd& end, const Program& program,
                                    const Machine& machine, const std::vector<std::string>& names_tried,
                                    const TextMode& reading);

}  // namespace magazin
