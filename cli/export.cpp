// The whole issue, or every issue on a shelf, read as the reader reads it.
#include "cli/export.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "program/core/program_state.h"
#include "program/display/stand_ins.h"
#include "session/boundary.h"
#include "session/run_hints.h"
#include "session/screen_text.h"
#include "session/session.h"
#include "platform/machine.h"
#include "volume/issue/open_issue.h"

namespace magazin {

namespace {

// Each line of `text` as its own message line, after `prefix`.
void AddLines(std::string& message, const std::string& prefix, std::string_view text) {
  while (!text.empty()) {
    // A last line without a newline makes find return npos, which min turns into the text's size.
    // Empty lines are dropped: "a\n\nb" gives two message lines, "a" and "b".
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (end > 0) message.append(prefix).append(text.substr(0, end)).append("\n");
    // The clamp matters at the end: for "ab", end is 2 and end + 1 would be 3, more than the view
    // holds, and remove_prefix past the end is undefined.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// The machine issue `index` is read on, as the reader started in its directory has it. No
// mouse: nothing here waits for one, and the start-up then leaves the driver alone.
MachineConfig ReadingMachine(const OpenedIssue& issue, const ReadingCall& call) {
  if (call.shared == nullptr) return MakeMachineConfig(issue.drive, call.argv0, false, call.text_mode);
  // A copy, since the shared configuration serves the run's other issues too. It was made with a
  // null drive, so the issue's own has to be set before a Machine is built from it.
  MachineConfig config = call.shared->machine;
  config.volume = issue.drive;
  return config;
}

std::vector<std::string> NamesTried(const ReadingCall& call) {
  return call.shared != nullptr ? call.shared->contents_names : ContentsFileNames(call.argv0);
}

// Collects a whole issue.
class IssueCollector final : public IssueSink {
 public:
  // Only a reference is kept: the IssueText must outlive the collector.
  explicit IssueCollector(IssueText& text) : text_(text) {}
  void BeginIssue(const IssueHead& issue) override {
    text_.folder = issue.folder;
    text_.title = issue.title;
    text_.contents = issue.contents;
  }
  void AddArticle(const IssueHead& issue, std::size_t index, const std::vector<std::string>& lines) override {
    text_.articles.push_back({issue.articles[index].file, issue.articles[index].title, lines});
  }

 private:
  IssueText& text_;
};

}  // namespace

ReadingCall PreparedReading(ReadingCall call) {
  // Filled while still mutable, then handed over as a pointer to const: copies of the call share
  // one block that none of them can change through it. A block the call already had is replaced.
  auto shared = std::make_shared<ReadingShared>();
  shared->machine = MakeMachineConfig(std::shared_ptr<Volume>(), call.argv0, false, call.text_mode);
  shared->contents_names = ContentsFileNames(call.argv0);
  call.shared = std::move(shared);
  return call;
}

// An empty shelf means a single issue, so a loop up to this count runs once, with index 0.
std::size_t IssueCount(const OpenedIssue& opened) { return opened.shelf.empty() ? 1 : opened.shelf.size(); }

std::string IssueFolder(const OpenedIssue& opened, std::size_t index) {
  if (opened.shelf.empty()) return {};
  std::string name;
  // The parts {"A", "B"} give "A/B". The index is not checked against the shelf.
  for (const std::string& part : opened.shelf[index]) {
    if (!name.empty()) name += '/';
    name += part;
  }
  return name;
}

std::optional<IssueFailure> ReadIssue(const OpenedIssue& opened, std::size_t index, const ReadingCall& call,
                                      std::string& hints, const std::vector<IssueSink*>& sinks) {
  return ReadIssue(opened, index, call, hints, [&sinks](const IssueHead& head, const IssueWalk& walk) {
    for (IssueSink* sink : sinks) sink->BeginIssue(head);
    for (std::size_t article = 0; article < head.articles.size(); ++article) {
      // Loaded once per article however many sinks there are. The vector lives for this round
      // only, so a sink that needs the lines later has to copy them. An exception here leaves
      // before the EndIssue calls below.
      const std::vector<std::string> lines = walk.Lines(article);
      for (IssueSink* sink : sinks) sink->AddArticle(head, article, lines);
    }
    for (IssueSink* sink : sinks) sink->EndIssue();
  });
}

std::optional<IssueFailure> ReadIssue(const OpenedIssue& opened, std::size_t index, const ReadingCall& call,
                                      std::string& hints, const IssueReader& read) {
  const bool on_shelf = !opened.shelf.empty();
  IssueHead head;
  head.folder = IssueFolder(opened, index);
  const std::string prefix = "magazin: " + (on_shelf ? head.folder + ": " : std::string());

  const OpenedIssue issue = on_shelf ? IssueOnShelf(opened, index) : opened;
  // Machine and program stand outside the bounded call because the console transcript and the
  // hints are read from them after the walk has ended.
  Machine machine(ReadingMachine(issue, call));
  Program program(machine);
  const StepEnd ended = RunBounded([&] {
    const IssueWalk walk(program);
    head.title = walk.Title();
    head.contents = walk.Contents();
    head.articles = walk.Articles();
    read(head, walk);
  });
  if (ended.internal_error) return IssueFailure{ExitInternalError, InternalErrorMessage(*ended.internal_error)};
  // A walk that ran to its end leaves no ProgramEnd, so a default one stands in for it.
  const ProgramEnd end = ended.end.value_or(ProgramEnd{});
  // Goes one of two ways: into the failure's message, with the console's text first, or onto the
  // caller's hints. After a failure the hints are as they were.
  std::string said;
  if (end.status != ExitLeft) AddLines(said, prefix, ConsoleText(machine.ConsoleTranscript()));
  for (const std::string& hint : IssueHints(issue.display_name, end, program, machine, NamesTried(call), call.text_mode)) {
    said += prefix + hint + "\n";
  }
  if (end.status != ExitLeft) return IssueFailure{end.status, said};
  hints += said;
  return std::nullopt;
}

std::variant<IssueText, IssueFailure> ReadIssueText(const OpenedIssue& opened, std::size_t index,
                                                    const ReadingCall& call, std::string& hints) {
  IssueText text;
  IssueCollector collector(text);
  // On failure the partly filled text is dropped and only the failure is returned.
  if (std::optional<IssueFailure> failure = ReadIssue(opened, index, call, hints, {&collector})) return *failure;
  return text;
}

std::optional<std::string> ReadIssueTitle(const OpenedIssue& opened, std::size_t index, const ReadingCall& call) {
  Machine machine(ReadingMachine(opened.shelf.empty() ? opened : IssueOnShelf(opened, index), call));
  Program program(machine);
  std::string title;
  const StepEnd ended = RunBounded([&] { title = IssueWalk(program).Title(); });
  // Either kind of early end counts as no title; its reason is not passed on.
  if (ended.end || ended.internal_error) return std::nullopt;
  return title;
}

std::string ShownLine(std::string_view line) {
  // Which codes stand in for themselves, as one byte: runs of them are copied at once.
  static const std::array<bool, 256> themselves = [] {
    std::array<bool, 256> table{};
    for (int code = 0; code < 256; ++code) {
      const std::string_view stand_in = StandIn(static_cast<std::uint8_t>(code));
      table[static_cast<std::size_t>(code)] = stand_in.size() == 1 && static_cast<unsigned char>(stand_in[0]) == code;
    }
    return table;
  }();
  // A blank stands in for itself: those at the end are dropped before, not after.
  line = line.substr(0, line.find_last_not_of(' ') + 1);
  std::string shown;
  shown.reserve(line.size());
  for (std::size_t at = 0; at < line.size();) {
    std::size_t run = at;
    while (run < line.size() && themselves[static_cast<unsigned char>(line[run])]) ++run;
    shown.append(line.substr(at, run - at));
    if (run < line.size()) shown += StandIn(static_cast<std::uint8_t>(line[run++]));
    at = run;
  }
  const std::size_t last = shown.find_last_not_of(' ');
  shown.resize(last == std::string::npos ? 0 : last + 1);
  return shown;
}

}  // namespace magazin
