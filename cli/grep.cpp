// --grep: every article of an issue, or of every issue on a shelf, searched for a word, and each
// line that holds it printed as grep prints what it finds.
#include "cli/grep.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <variant>
#include <vector>

#include "program/app/shelf.h"
#include "program/core/find_word.h"
#include "program/viewer/show_article.h"
#include "cli/output_file.h"
#include "session/screen_text.h"
#include "session/session.h"
#include "volume/issue/open_issue.h"

namespace magazin {

std::optional<std::string> SearchWord(std::string_view pattern) {
  std::string word = ScreenName(pattern);
  // ScreenName gives '?' for a character the code page lacks: more of them than were typed
  // means such a character.
  if (std::count(word.begin(), word.end(), '?') != std::count(pattern.begin(), pattern.end(), '?')) {
    return std::nullopt;
  }
  return word;
}

namespace {

// "FILE:LINE: text" as grep prints what it finds, after FOLDER/ on a shelf.
class FoundLineWriter {
 public:
  FoundLineWriter(const std::string& folder, const std::string& file, std::string& found)
      : folder_(folder), file_(file), found_(found) {}
  void Add(std::size_t number, std::string_view line) {
    // The article's name as each of its lines is printed under it, made once.
    if (prefix_.empty()) prefix_ = (folder_.empty() ? std::string() : folder_ + "/") + ShownLine(file_) + ":";
    found_.append(prefix_).append(std::to_string(number)).append(": ").append(ShownLine(line)).append("\n");
  }

 private:
  const std::string& folder_;
  const std::string& file_;
  std::string& found_;
  std::string prefix_;
};

// What --grep writes on standard output, gathered into blocks: written when a block is full,
// before anything goes to standard error (so that the two keep their order), and at the end.
class GrepOutput {
 public:
  static constexpr std::size_t Block = 64 * 1024;
  std::string& Pending() { return pending_; }
  // False when standard output is lost, after saying so.
  bool WriteIfFull() { return pending_.size() < Block || Write(); }
  bool Write() {
    if (pending_.empty()) return true;
    const std::string lost = WriteOutputFile("--grep", "-", LocaleText(pending_));
    pending_.clear();
    if (lost.empty()) return true;
    std::cerr << LocaleText("magazin: " + lost + "\n") << std::flush;
    return false;
  }

 private:
  std::string pending_;
};

}  // namespace

int RunGrep(std::string_view pattern, const std::string& issue_path, const ReadingCall& given) {
  const ReadingCall call = given.shared != nullptr ? given : PreparedReading(given);
  auto opened = OpenIssuePath(issue_path, call.shared->contents_names);
  if (auto* failure = std::get_if<IssuePathFailure>(&opened)) {
    std::cerr << LocaleText("magazin: " + failure->message + "\n") << std::flush;
    return GrepError;
  }
  const OpenedIssue& issue = std::get<OpenedIssue>(opened);
  // The word as typed: in the locale's charset.
  const std::optional<std::string> word = SearchWord(FromCharset(pattern, LocaleCharset()));
  const WordFinder search(word.value_or(std::string()));
  // The viewer fills each line out with blanks to its width. Only a word that ends in a blank
  // reaches into them: for it a line is searched filled out, for any other as it was read.
  const std::array<std::uint8_t, 256>& alike = AlikeCodes();
  const bool reaches_blanks =
      word && !word->empty() && alike[static_cast<unsigned char>(word->back())] == alike[static_cast<unsigned char>(' ')];
  std::string filled;
  GrepOutput output;
  bool found = false, failed = false;
  std::string issue_found;
  for (std::size_t index = 0; index < IssueCount(issue); ++index) {
    std::string hints;
    // Each article's lines searched as they are read; what an issue holds is printed only once
    // it has been read through.
    issue_found.clear();
    const std::optional<IssueFailure> failure =
        ReadIssue(issue, index, call, hints, [&](const IssueHead& head, const IssueWalk& walk) {
          for (std::size_t article = 0; article < head.articles.size(); ++article) {
            FoundLineWriter writer(head.folder, head.articles[article].file, issue_found);
            std::size_t number = 0;
            walk.ReadLines(article, [&](std::string_view kept) {
              ++number;
              if (!word) return;
              std::string_view line = kept;
              if (reaches_blanks) {
                filled.assign(kept);
                filled.resize(ArticleWidth, ' ');
                line = filled;
              }
              if (search.In(line)) writer.Add(number, kept);
            });
          }
        });
    if (failure) {
      if (!output.Write()) return GrepError;
      std::cerr << LocaleText(failure->message) << std::flush;
      failed = true;
      continue;
    }
    if (!issue_found.empty()) {
      found = true;
      output.Pending() += issue_found;
      if (!output.WriteIfFull()) return GrepError;
    }
    if (!hints.empty()) {
      if (!output.Write()) return GrepError;
      std::cerr << LocaleText(hints) << std::flush;
    }
  }
  if (!output.Write()) return GrepError;
  if (failed) return GrepError;
  return found ? GrepFound : GrepNothingFound;
}

}  // namespace magazin
