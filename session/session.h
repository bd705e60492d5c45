// The one way a run goes, for every host: the machine built for the issue, the run, one
// exception boundary, the host restored, what the program printed written out, the status.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/machine.h"

namespace magazin {

class DirectoryVolume;
class PlaceStore;

// A host as the session drives it: the machine's input hook, and what it does once the run is over.
class SessionHost : public InputHost {
 public:
  // Puts back whatever the host changed (the terminal's modes, the window), however the run
  // ended; called once, before anything is printed.
  virtual void Restore() {}
  // After a run that ended as the program ends (not after an internal error): writes what the
  // host keeps of the last screen. False, having said why in German, when that failed.
  virtual bool WriteEnd(const Machine& /*machine*/) { return true; }
  // Once the program has ended: an issue to read next in the same host, in place of ending
  // (a folder dropped onto the window). The host is ready for a new run when it gives one.
  virtual std::optional<std::string> NextIssue() { return std::nullopt; }
  // Whether the host is leading the program out (the window closed, the terminal gone, another
  // issue dropped): the waits from then on are no place the reader stood.
  virtual bool LeadingOut() const { return false; }
};

// Opens the host, or says in German why it cannot.
using HostOpener = std::function<std::variant<std::unique_ptr<SessionHost>, std::string>()>;

struct SessionCall {
  // An issue directory, an archive or disk image, or PATH/INNER for a directory inside one.
  std::string issue_path = ".";
  std::string argv0 = "magazin";  // the name the program was started by: it chooses the contents file
  bool mouse = true;
  // When set, also gets all the session writes to standard error (a window shows it in a box).
  std::string* errors = nullptr;
  TextMode text_mode{};  // --lf, --utf8: how the issue's text files are read
  // With --weiter: where the places the reader left issues are kept. Each issue (and each shelf)
  // starts where it was left, and a run that ends as the reader leaves (status 0) keeps where it
  // was left. Without, nothing is read or written.
  PlaceStore* places = nullptr;
  // The issue directory as the check of the outputs listed it, read on instead of read again.
  std::shared_ptr<DirectoryVolume> listed_issue = nullptr;
};

// The whole run: the issue's path opened (a directory, archive or disk image), the host opened,
// the program run on a machine for the issue until it ends (on a shelf, the shelf and each issue
// chosen there on a machine of its own, until the shelf is left), the host restored, the console's
// text printed, and after it any hints on what did not read as it should. Returns the exit
// status: the program's own, ExitUsage when the path or the host fails or the end cannot be
// written, ExitInternalError when anything else escapes the program (a std::exception, say
// bad_alloc), after "magazin: Interner Fehler: ..." on standard error.
int RunSession(const SessionCall& call, const HostOpener& open_host);

// The parts, for tests and benchmarks that build their own runs.

// The machine for an issue on its drive, with the host's environment variables and the program's
// path as DOS would give it (from argv[0], so a link named HEFT12 reads HEFT12.INI).
MachineConfig MakeMachineConfig(std::shared_ptr<Volume> drive, const std::string& argv0, bool mouse,
                                TextMode text_mode = {});
// The same for an issue directory on disk.
MachineConfig MakeMachineConfig(const std::string& issue_directory, const std::string& argv0, bool mouse,
                                TextMode text_mode = {});

// The names the program looks for its contents file by, started as argv0: its own name with
// ".INI", then MAGAZIN.INI.
std::vector<std::string> ContentsFileNames(const std::string& argv0);

// An empty result when the path names an issue that can be opened, else the German message.
std::string CheckIssuePath(const std::string& path, const std::string& argv0);

// Runs the program on the machine until it ends, and gives back the status.
int RunProgramOn(Machine& machine);

}  // namespace magazin
