// Reading a whole issue for the exports and the search: the contents as the menu lists them, the
// articles as the viewer loads them, and the ends the reader would come to.
#include "cli/export.h"

#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "volume/issue/open_issue.h"

namespace magazin {
namespace {

using testing::CrLf;
using testing::TempDirectory;

struct Read {
  std::variant<IssueText, IssueFailure> result;
  std::string hints;
};

Read ReadFrom(const std::filesystem::path& path, std::size_t index = 0, TextMode mode = {}) {
  auto opened = OpenIssuePath(path.string(), {"MAGAZIN.INI"});
  const OpenedIssue& issue = std::get<OpenedIssue>(opened);
  Read read{IssueFailure{}, {}};
  read.result = ReadIssueText(issue, index, ReadingCall{"magazin", mode}, read.hints);
  return read;
}

TEST(ExportTest, TheContentsAreTheMenusAndTheArticlesTheViewers) {
  TempDirectory issue;
  issue.Write("MAGAZIN.INI", CrLf({"  Kleines Heft  ", "A.TXT  Erster", "-", "FEHLT.TXT  Fehlt", "a.txt  Nochmal",
                                   "", "B.TXT  Zweiter"}));
  // A tab shows as the empty glyph it is; a line is cut at the viewer's 76 columns.
  issue.Write("A.TXT", CrLf({"eins\tzwei", std::string(100, 'x'), "\xC4\x84"}));
  issue.Write("B.TXT", "oben\nunten\n");  // line ends converted: one line unless --lf
  using Kind = ContentsEntry::Kind;

  for (const bool lf : {false, true}) {
    SCOPED_TRACE(lf ? "--lf" : "ohne --lf");
    const Read read = ReadFrom(issue.Path(), 0, TextMode{lf, false});
    ASSERT_TRUE(std::holds_alternative<IssueText>(read.result)) << std::get<IssueFailure>(read.result).message;
    const IssueText& text = std::get<IssueText>(read.result);
    EXPECT_EQ(text.title, "Kleines Heft");
    EXPECT_EQ(text.folder, "");
    const std::vector<std::pair<Kind, std::string>> contents = {
        {Kind::Article, "Erster"}, {Kind::Separator, ""}, {Kind::Missing, "Fehlt"},
        {Kind::Article, "Nochmal"}, {Kind::Separator, ""}, {Kind::Article, "Zweiter"},
    };
    ASSERT_EQ(text.contents.size(), contents.size());
    for (std::size_t i = 0; i < contents.size(); ++i) {
      EXPECT_EQ(text.contents[i].kind, contents[i].first) << i;
      EXPECT_EQ(text.contents[i].title, contents[i].second) << i;
    }
    // a.txt is A.TXT, as DOS finds it: one article, both entries lead to it.
    ASSERT_EQ(text.articles.size(), 2u);
    EXPECT_EQ(text.contents[3].article, 0u);
    EXPECT_EQ(text.contents[5].article, 1u);
    const ArticleText& first = text.articles[0];
    EXPECT_EQ(first.file, "A.TXT");
    EXPECT_EQ(first.title, "Erster");
    ASSERT_EQ(first.lines.size(), 3u);
    for (const std::string& line : first.lines) EXPECT_EQ(line.size(), 76u);
    EXPECT_EQ(ShownLine(first.lines[0]), "eins zwei");
    EXPECT_EQ(ShownLine(first.lines[1]), std::string(76, 'x'));
    EXPECT_EQ(ShownLine(first.lines[2]), "─ä");
    std::vector<std::string> second;
    for (const std::string& line : text.articles[1].lines) second.push_back(ShownLine(line));
    const std::vector<std::string> expected = lf ? std::vector<std::string>{"oben", "unten"} : std::vector<std::string>{"oben unten"};
    EXPECT_EQ(second, expected);
    // What the reader says of a file with converted line ends is said here too.
    EXPECT_EQ(read.hints.find("magazin: B.TXT") != std::string::npos, !lf) << read.hints;
  }
}

TEST(ExportTest, AnIssueThatCannotBeReadEndsAsTheReaderWould) {
  const struct {
    std::vector<std::string> contents;  // none: no contents file
    int status;
    std::string said;  // the start of the message
  } cases[] = {
      {{}, 1, "magazin: Die Datei MAGAZIN.INI konnte nicht gefunden werden...\nmagazin: Gesucht in "},
      {{"Titel", "A.TXT"}, 1, "magazin: Fehler in MAGAZIN.INI...\n"},
      {{"Titel"}, 3, "magazin: Error 62 at pgm-ctr: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.contents));
    TempDirectory issue;
    if (!c.contents.empty()) issue.Write("MAGAZIN.INI", CrLf(c.contents));
    const Read read = ReadFrom(issue.Path());
    ASSERT_TRUE(std::holds_alternative<IssueFailure>(read.result));
    EXPECT_EQ(std::get<IssueFailure>(read.result).status, c.status);
    EXPECT_TRUE(std::get<IssueFailure>(read.result).message.starts_with(c.said))
        << std::get<IssueFailure>(read.result).message;
  }
}

TEST(ExportTest, OnAShelfEachIssueIsReadInItsFolder) {
  TempDirectory shelf;
  shelf.Write("HEFT10/MAGAZIN.INI", CrLf({"Heft zehn", "A.TXT  Eins"}));
  shelf.Write("HEFT10/A.TXT", CrLf({"zehn"}));
  shelf.Write("HEFT9/MAGAZIN.INI", CrLf({"Heft neun", "A.TXT"}));
  auto opened = OpenIssuePath(shelf.Path().string(), {"MAGAZIN.INI"});
  ASSERT_EQ(IssueCount(std::get<OpenedIssue>(opened)), 2u);

  const Read nine = ReadFrom(shelf.Path(), 0);
  ASSERT_TRUE(std::holds_alternative<IssueFailure>(nine.result));
  // The program's message and the reader's hint, each naming the issue's folder.
  EXPECT_EQ(std::get<IssueFailure>(nine.result).message,
            "magazin: HEFT9: Fehler in MAGAZIN.INI...\n"
            "magazin: HEFT9: MAGAZIN.INI, Zeile 2: nach dem Dateinamen A.TXT fehlt der Titel\n");
  const Read ten = ReadFrom(shelf.Path(), 1);
  ASSERT_TRUE(std::holds_alternative<IssueText>(ten.result));
  const IssueText& text = std::get<IssueText>(ten.result);
  EXPECT_EQ(text.folder, "HEFT10");
  EXPECT_EQ(text.title, "Heft zehn");
  ASSERT_EQ(text.articles.size(), 1u);
  EXPECT_EQ(ShownLine(text.articles[0].lines.at(0)), "zehn");
}

}  // namespace
}  // namespace magazin
