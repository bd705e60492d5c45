// --grep: every article of an issue, or of every issue on a shelf, searched for a word, and each
// line that holds it printed as grep prints what it finds.
#include "cli/grep.h"

#include <algorithm>
#include <iostream>
#include <variant>
#include <vector>

#include "program/app/shelf.h"
#include "program/core/find_word.h"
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

// The codes a line must hold for the word to stand in it: those its first letter matches, in
// either case. A line without any of them is passed over at the cost of a memchr or two.
std::vector<char> FirstLetters(std::string_view word) {
  std::vector<char> codes;
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    if (FindWord(std::string_view(&c, 1), word.substr(0, 1))) codes.push_back(c);
  }
  return codes;
}

// Where the word may start in the line at the earliest: the first of those codes, or npos.
std::size_t FirstCandidate(std::string_view line, const std::vector<char>& codes) {
  std::size_t first = std::string_view::npos;
  for (char code : codes) {
    const std::size_t at = line.substr(0, std::min(first, line.size())).find(code);
    if (at != std::string_view::npos) first = at;
  }
  return first;
}

}  // namespace

std::string FoundLines(const IssueText& issue, std::string_view word) {
  const std::string folder = issue.folder.empty() ? std::string() : issue.folder + "/";
  const std::vector<char> first_letters = word.empty() ? std::vector<char>() : FirstLetters(word);
  std::string found;
  for (const ArticleText& article : issue.articles) {
    // The article's name as each of its lines is printed under it, made once.
    std::string prefix;
    for (std::size_t i = 0; i < article.lines.size(); ++i) {
      const std::string& line = article.lines[i];
      const std::size_t candidate = FirstCandidate(line, first_letters);
      if (candidate == std::string_view::npos || !FindWord(line, word, candidate)) continue;
      if (prefix.empty()) prefix = folder + ShownLine(article.file) + ":";
      found += prefix + std::to_string(i + 1) + ": " + ShownLine(line) + "\n";
    }
  }
  return found;
}

int RunGrep(std::string_view pattern, const std::string& issue_path, const ReadingCall& call) {
  auto opened = OpenIssuePath(issue_path, ContentsFileNames(call.argv0));
  if (auto* failure = std::get_if<IssuePathFailure>(&opened)) {
    std::cerr << LocaleText("magazin: " + failure->message + "\n") << std::flush;
    return GrepError;
  }
  const OpenedIssue& issue = std::get<OpenedIssue>(opened);
  // The word as typed: in the locale's charset.
  const std::optional<std::string> word = SearchWord(FromCharset(pattern, LocaleCharset()));
  bool found = false, failed = false;
  for (std::size_t index = 0; index < IssueCount(issue); ++index) {
    std::string hints;
    auto read = ReadIssueText(issue, index, call, hints);
    if (auto* failure = std::get_if<IssueFailure>(&read)) {
      std::cerr << LocaleText(failure->message) << std::flush;
      failed = true;
      continue;
    }
    const std::string lines = word ? FoundLines(std::get<IssueText>(read), *word) : std::string();
    if (!lines.empty()) {
      found = true;
      const std::string lost = WriteOutputFile("--grep", "-", LocaleText(lines));
      if (!lost.empty()) {
        std::cerr << LocaleText("magazin: " + lost + "\n") << std::flush;
        return GrepError;
      }
    }
    std::cerr << LocaleText(hints) << std::flush;
  }
  if (failed) return GrepError;
  return found ? GrepFound : GrepNothingFound;
}

}  // namespace magazin
