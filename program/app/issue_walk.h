// A read-only walk of an issue as the reader shows it: the start-up as the reader runs it, the
// contents as the menu then lists them, and each article they name as the viewer loads it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace magazin {

struct Program;

// One line of the contents as the menu lists it.
struct ContentsEntry {
  enum class Kind { Article, Missing, Separator };
  Kind kind = Kind::Separator;
  std::string title;        // code page 437, without the blanks the menu fills it out with
  std::size_t article = 0;  // for an article: where it stands in the walk's articles
};

// An article the contents name: its file as they name it, and the title of the first entry that
// names it (both code page 437).
struct ArticleName {
  std::string file;
  std::string title;
};

class IssueWalk {
 public:
  // Runs the program's start-up on `program` (its contents file chosen and read) and takes the
  // contents it left in the entry table. Ends as the start-up ends the reader: by unwinding
  // ProgramEnd.
  explicit IssueWalk(Program& program);

  const std::string& Title() const;
  const std::vector<ContentsEntry>& Contents() const { return contents_; }
  // Each file the contents name once, in the order they first name it; a.txt and A.TXT are one,
  // as DOS finds them.
  const std::vector<ArticleName>& Articles() const { return articles_; }
  // Article `index`'s lines as the viewer loads them (see LoadArticle), ending as it ends.
  std::vector<std::string> Lines(std::size_t index) const;
  // The same lines handed to `take` one at a time, none of them kept, before the viewer fills
  // each out with blanks (see ReadArticle).
  void ReadLines(std::size_t index, const std::function<void(std::string_view)>& take) const;

 private:
  Program& program_;
  std::vector<ContentsEntry> contents_;
  std::vector<ArticleName> articles_;
};

}  // namespace magazin
