// The whole issue, or every issue on a shelf, read as the reader reads it and written out as one
// HTML page or as plain text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text_file.h"

namespace magazin {

struct OpenedIssue;

// One line of the contents as the menu lists it.
struct ContentsEntry {
  enum class Kind { Article, Missing, Separator };
  Kind kind = Kind::Separator;
  std::string title;        // code page 437, without the blanks the menu fills it out with
  std::size_t article = 0;  // for an article: where it stands in IssueText::articles
};

struct ArticleText {
  std::string file;                // as the contents file names it, code page 437
  std::string title;               // of the first entry that names it
  std::vector<std::string> lines;  // code page 437, as the viewer loads them (see LoadArticle)
};

struct IssueText {
  // On a shelf, the issue's folder from the shelf's, names as the host has them with '/' between;
  // empty for an issue on its own.
  std::string folder;
  std::string title;  // code page 437
  std::vector<ContentsEntry> contents;
  // Each file the contents name once, in the order they first name it.
  std::vector<ArticleText> articles;
};

// Why an issue could not be read: the program's exit status, and what the reader would have said,
// as lines "magazin: ..." (with "FOLDER: " after the name on a shelf), each ended.
struct IssueFailure {
  int status = 0;
  std::string message;
};

// How the issues are read, as the reader would read them.
struct ReadingCall {
  std::string argv0 = "magazin";  // chooses the contents file, as it does for the reader
  TextMode text_mode{};           // --lf, --utf8
};

// How many issues the opened path holds: one, or those of its shelf.
std::size_t IssueCount(const OpenedIssue& opened);

// Issue `index` of the opened path, read on a machine of its own as the reader started in its
// directory reads it: the program's start-up (its contents file chosen and read), then each
// article loaded as the viewer loads it. The contents file's errors and the run-time error end
// it as they end the reader. `hints` gets the German lines the reader adds when the issue did
// not read as it should ("magazin: KURS.TXT ...", as IssueFailure's), when it read all the same.
std::variant<IssueText, IssueFailure> ReadIssueText(const OpenedIssue& opened, std::size_t index,
                                                    const ReadingCall& call, std::string& hints);

// A line of code page 437 text in UTF-8 as the screen shows it: each code through its stand-in,
// without the blanks at its end.
std::string ShownLine(std::string_view line);

// One self-contained HTML page (UTF-8, inline CSS, nothing fetched, no scripts) of the issues, in
// the colours the menu and the viewer show: the title as its <title> and heading, the contents as
// a list (separators kept, missing entries marked and not linked), each article a <section> with
// its title as heading and its lines in a <pre>. With `shelf_title` (code page 437) the page is a
// shelf's: that title over a list of its issues, each issue a section of its own in turn. Written
// as XHTML would be too, so that a strict XML parser reads it.
std::string HtmlPage(const std::vector<IssueText>& issues, const std::optional<std::string>& shelf_title);

// Every article of the issues in contents order, each headed by its title and file name and an
// underline, each issue by its title (and on a shelf its folder); in UTF-8, or, when not `utf8`,
// in ASCII as InCharset spells it.
std::string PlainText(const std::vector<IssueText>& issues, bool utf8);

}  // namespace magazin
