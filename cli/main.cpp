// magazin: reads one issue of a disk magazine, on an emulated PC, in the host the user asks for,
// or writes it out whole, or searches it.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "program/app/shelf.h"
#include "cli/export.h"
#include "cli/grep.h"
#include "cli/html_export.h"
#include "cli/text_export.h"
#include "host/headless/events.h"
#include "cli/headless_run.h"
#include "session/console_print.h"
#include "session/options.h"
#include "session/reading_places.h"
#include "cli/output_file.h"
#include "cli/output_refusal.h"
#include "session/screen_text.h"
#include "session/session.h"
#include "session/shelf_names.h"
#include "host/terminal/capabilities.h"
#include "host/terminal/terminal_host.h"
#include "cli/window_launcher.h"
#include "platform/program_end.h"
#include "volume/directory_volume.h"
#include "volume/issue/open_issue.h"

namespace magazin {
namespace {

// --export-html, --export-text: the issues of the path read one by one, each handed to the
// outputs asked for as it is read; an output is written only once every issue read. An issue that
// cannot be read ends the run with its status, and nothing is written.
int RunExports(const Options& options, const std::string& argv0) {
  const std::vector<std::string> contents_names = ContentsFileNames(argv0);
  // As for a headless run: an output onto the issue is refused before anything is read.
  std::shared_ptr<DirectoryVolume> walked;
  const std::string refusal = RefuseOutputs(RequestedOutputs(options), options.issue_directory, contents_names, &walked);
  if (!refusal.empty()) {
    std::cerr << LocaleText("magazin: " + refusal + "\n");
    return ExitUsage;
  }
  auto opened = OpenIssuePath(options.issue_directory, contents_names, std::move(walked));
  if (auto* failure = std::get_if<IssuePathFailure>(&opened)) {
    std::cerr << LocaleText("magazin: " + failure->message + "\n");
    return ExitUsage;
  }
  const OpenedIssue& issue = std::get<OpenedIssue>(opened);
  const ReadingCall call = PreparedReading({argv0, {options.lf, options.utf8}});
  // Each output opened before the first issue is read, written as each is read, and committed
  // once all are: memory holds one issue at a time, however many the shelf has. An output that
  // cannot be opened is told of at the end, as one that cannot be committed.
  std::string failures[2];  // of the page and the text, told in that order
  std::unique_ptr<OutputFile> html_file, text_file;
  std::optional<HtmlExport> html;
  std::optional<TextExport> text;
  std::vector<IssueSink*> sinks;
  if (!options.export_html_file.empty() && (html_file = OutputFile::Open("--export-html", options.export_html_file, failures[0]))) {
    ExportWrite write = [&](std::string_view bytes) { html_file->Write(bytes); };
    if (issue.shelf.empty()) {
      html.emplace(write);
    } else {
      // The shelf's page lists its issues before the first: their titles are read first.
      std::vector<HtmlExport::Listed> listed;
      for (std::size_t index = 0; index < IssueCount(issue); ++index) {
        listed.push_back({ReadIssueTitle(issue, index, call).value_or(""), IssueFolder(issue, index)});
      }
      html.emplace(write, ShelfTitle(ShelfOf(issue)), listed);
    }
    sinks.push_back(&*html);
  }
  if (!options.export_text_file.empty() && (text_file = OutputFile::Open("--export-text", options.export_text_file, failures[1]))) {
    text.emplace([&](std::string_view bytes) { text_file->Write(bytes); }, LocaleCharset());
    sinks.push_back(&*text);
  }
  std::string hints;
  for (std::size_t index = 0; index < IssueCount(issue); ++index) {
    if (std::optional<IssueFailure> failure = ReadIssue(issue, index, call, hints, sinks)) {
      std::cerr << LocaleText(failure->message);
      return failure->status;
    }
  }
  if (html) html->End();
  if (html_file) failures[0] = html_file->Commit();
  if (text_file) failures[1] = text_file->Commit();
  int status = ExitLeft;
  for (const std::string& failure : failures) {
    if (failure.empty()) continue;
    std::cerr << LocaleText("magazin: " + failure + "\n");
    status = ExitUsage;
  }
  std::cerr << LocaleText(hints);
  return status;
}

int Run(const std::vector<std::string>& arguments, const std::string& argv0) {
  auto read = ReadCommandLine(arguments);
  if (const int* status = std::get_if<int>(&read)) return *status;
  const Options& options = std::get<Options>(read);
  if (options.grep_pattern) {
    return RunGrep(*options.grep_pattern, options.issue_directory, ReadingCall{argv0, {options.lf, options.utf8}});
  }
  if (!options.export_html_file.empty() || !options.export_text_file.empty()) return RunExports(options, argv0);
  // The window reads the same arguments by the same table.
  if (options.window) return LaunchWindow(argv0, arguments);

  const std::unique_ptr<PlaceStore> places = NativePlaces(options.weiter);
  const SessionCall call{options.issue_directory, argv0, !options.no_mouse, nullptr, {options.lf, options.utf8},
                         places.get()};
  if (!options.headless) {
    // The reader in the terminal it was started from.
    const TerminalEnvironment environment = ReadTerminalEnvironment();
    // There the set-up sequences would only stand as text: the screen text is what it can show.
    if (LacksCursorAddressing(environment.term)) {
      std::cerr << LocaleText("magazin: Das Terminal (TERM=" + environment.term +
                              ") kann den Cursor nicht setzen, der Bildschirm lässt sich darin nicht zeigen. "
                              "Als Text zeigt ihn: magazin --headless --text - HEFT\n");
      return ExitUsage;
    }
    const TerminalHost::Settings settings{ChooseCaps(options.colours, environment),
                                          ReportsMouse(!options.no_mouse, environment)};
    return RunSession(call, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
      auto opened = TerminalHost::Open(settings);
      if (auto* failure = std::get_if<std::string>(&opened)) return *failure;
      return std::unique_ptr<SessionHost>(std::move(std::get<std::unique_ptr<TerminalHost>>(opened)));
    });
  }

  // A bad event list is a wrong call, told before anything runs.
  auto events = ParseEvents(options.input);
  if (auto* message = std::get_if<std::string>(&events)) {
    std::cerr << LocaleText("magazin: " + *message + "\n");
    return ExitUsage;
  }
  // An output onto the issue, or two onto one file, is a wrong call too: nothing has run, nothing
  // is written.
  // The directory the check listed is the one the run reads: a large issue is read once.
  SessionCall headless_call = call;
  const std::string refusal = RefuseOutputs(RequestedOutputs(options), options.issue_directory, ContentsFileNames(argv0),
                                            &headless_call.listed_issue);
  if (!refusal.empty()) {
    std::cerr << LocaleText("magazin: " + refusal + "\n");
    return ExitUsage;
  }
  ScreenOutputs outputs{options.dump_file, options.text_file, options.screenshot_file};
  return RunSession(headless_call, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    return std::make_unique<HeadlessRun>(std::move(std::get<std::vector<InputEvent>>(events)), std::move(outputs));
  });
}

}  // namespace
}  // namespace magazin

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return magazin::Run(arguments, argc > 0 ? argv[0] : "magazin");
}
