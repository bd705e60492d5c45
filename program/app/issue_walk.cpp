// A read-only walk of an issue as the reader shows it: the start-up, the contents, the articles.
#include "program/app/issue_walk.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "program/app/main_sequence.h"
#include "program/core/program_state.h"
#include "program/viewer/show_article.h"

namespace magazin {

namespace {

std::string_view TrimmedEnd(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Two names of one file, as DOS finds them: letters in either case.
bool SameFileName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

IssueWalk::IssueWalk(Program& program) : program_(program) {
  StartUp(program);
  // The contents as the menu lists them: from slot 1 to the last the start-up filled.
  for (int slot = 1; !program.EntryTitle(slot).empty(); ++slot) {
    ContentsEntry entry;
    const std::string& title = program.EntryTitle(slot);
    const std::string& file = program.EntryFile(slot);
    if (title == "-") {
      contents_.push_back(entry);
      continue;
    }
    entry.title = TrimmedEnd(title);
    if (file.empty()) {
      entry.kind = ContentsEntry::Kind::Missing;
      contents_.push_back(entry);
      continue;
    }
    entry.kind = ContentsEntry::Kind::Article;
    const auto known = std::find_if(articles_.begin(), articles_.end(),
                                    [&](const ArticleName& article) { return SameFileName(article.file, file); });
    entry.article = static_cast<std::size_t>(known - articles_.begin());
    if (known == articles_.end()) articles_.push_back({file, entry.title});
    contents_.push_back(entry);
  }
}

const std::string& IssueWalk::Title() const { return program_.IssueTitle; }

std::vector<std::string> IssueWalk::Lines(std::size_t index) const {
  return LoadArticle(program_, articles_.at(index).file);
}

void IssueWalk::ReadLines(std::size_t index, const std::function<void(std::string_view)>& take) const {
  ReadArticle(program_, articles_.at(index).file, take);
}

}  // namespace magazin
