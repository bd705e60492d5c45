// The whole issue, or every issue on a shelf, read as the reader reads it, for the exports and
// the search: each issue on a machine of its own, through the program's walk of an issue, inside
// the session's exception boundary.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/machine.h"
#include "platform/text_file.h"
#include "program/app/issue_walk.h"

namespace magazin {

struct OpenedIssue;

// An issue as its reading begins: where it stands, its title and its contents.
struct IssueHead {
  // On a shelf, the issue's folder from the shelf's, names as the host has them with '/' between;
  // empty for an issue on its own.
  std::string folder;
  std::string title;  // code page 437
  std::vector<ContentsEntry> contents;
  std::vector<ArticleName> articles;  // each file the contents name once, in the order they first name it
};

struct ArticleText {
  std::string file;                // as the contents file names it, code page 437
  std::string title;               // of the first entry that names it
  std::vector<std::string> lines;  // code page 437, as the viewer loads them (see LoadArticle)
};

// A whole issue read at once.
struct IssueText {
  std::string folder;  // as IssueHead's
  std::string title;
  std::vector<ContentsEntry> contents;
  std::vector<ArticleText> articles;  // in IssueHead's order
};

// Why an issue could not be read: the program's exit status, and what the reader would have said,
// as lines "magazin: ..." (with "FOLDER: " after the name on a shelf), each ended.
struct IssueFailure {
  int status = 0;
  std::string message;
};

// What the reading of every issue of a run has alike, made once for all of them.
struct ReadingShared {
  MachineConfig machine;  // but for its drive
  std::vector<std::string> contents_names;
};

// How the issues are read, as the reader would read them.
struct ReadingCall {
  std::string argv0 = "magazin";  // chooses the contents file, as it does for the reader
  TextMode text_mode{};           // --lf, --utf8
  // Made by PreparedReading; without it each issue makes what it needs itself.
  std::shared_ptr<const ReadingShared> shared = nullptr;
};

// The call with what its issues share made once: the environment block, the ROM font and the
// contents file's names come from the host as each issue would take them, but only once.
ReadingCall PreparedReading(ReadingCall call);

// What takes an issue as it is read: its head, then each article in turn, then its end. An issue
// that fails part way is not ended: what was taken of it is to be thrown away.
class IssueSink {
 public:
  virtual ~IssueSink() = default;
  virtual void BeginIssue(const IssueHead& issue) = 0;
  virtual void AddArticle(const IssueHead& issue, std::size_t index, const std::vector<std::string>& lines) = 0;
  virtual void EndIssue() {}
};

// How many issues the opened path holds: one, or those of its shelf.
std::size_t IssueCount(const OpenedIssue& opened);

// Issue `index` of the opened path, read on a machine of its own as the reader started in its
// directory reads it: the program's start-up (its contents file chosen and read), then each
// article loaded as the viewer loads it, one at a time, each handed to every sink before the next
// is read. The contents file's errors and the run-time error end it as they end the reader,
// anything else that escapes as an internal error ends the session. `hints` gets the German lines
// the reader adds when the issue did not read as it should ("magazin: KURS.TXT ...", as
// IssueFailure's), when it read all the same.
std::optional<IssueFailure> ReadIssue(const OpenedIssue& opened, std::size_t index, const ReadingCall& call,
                                      std::string& hints, const std::vector<IssueSink*>& sinks);

// The same, with `read` taking the issue once its start-up has read its head: it reads the
// articles through the walk as it likes (each as the viewer loads it), handing on what it takes.
using IssueReader = std::function<void(const IssueHead& head, const IssueWalk& walk)>;
std::optional<IssueFailure> ReadIssue(const OpenedIssue& opened, std::size_t index, const ReadingCall& call,
                                      std::string& hints, const IssueReader& read);

// The same, the whole issue at once.
std::variant<IssueText, IssueFailure> ReadIssueText(const OpenedIssue& opened, std::size_t index,
                                                    const ReadingCall& call, std::string& hints);

// Issue `index`'s folder, as IssueHead gives it.
std::string IssueFolder(const OpenedIssue& opened, std::size_t index);

// Only the title of issue `index`, from the start-up alone; nothing when it does not start.
std::optional<std::string> ReadIssueTitle(const OpenedIssue& opened, std::size_t index, const ReadingCall& call);

// A line of code page 437 text in UTF-8 as the screen shows it: each code through its stand-in,
// without the blanks at its end.
std::string ShownLine(std::string_view line);

}  // namespace magazin
