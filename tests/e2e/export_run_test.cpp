// The whole issue written out and searched, as a user's script runs it: --export-html,
// --export-text and --grep on the sample issue and on the sample shelf.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "test_tools.h"

namespace magazin {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::ProgramRun;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDirectory;

const std::string Heft = MAGAZIN_EXAMPLES "/heft";
const std::string Regal = MAGAZIN_EXAMPLES "/regal";

std::vector<std::string> CLocale() {
  std::vector<std::string> environment = testing::Utf8Environment();
  environment.back() = "LC_ALL=C";
  return environment;
}

// Whether a strict XML parser reads the file: every element closed, every entity known.
bool ParsesAsXml(const fs::path& file) {
  const std::string quoted = "'" + file.string() + "'";
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    return std::system(("xmllint --noout " + quoted).c_str()) == 0;
  }
  return std::system(("python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " + quoted).c_str()) ==
         0;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(ExportRunTest, TheHtmlPageIsWellFormedAndHoldsTheIssueAsShown) {
  if (std::system("command -v xmllint >/dev/null 2>&1 || command -v python3 >/dev/null 2>&1") != 0) {
    GTEST_FAIL() << "weder xmllint noch python3 da, um die Seite zu prüfen";
  }
  const struct {
    std::string path, title;
    std::size_t issues;
  } cases[] = {
      {Heft, "Sektorbote 4/94 - Das Diskmagazin für Tüftler", 1},
      {Regal, "regal - 3 Hefte", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TempDirectory out;
    const fs::path page_file = out.Path() / "heft.html";
    const ProgramRun run = RunProgram({"--export-html", page_file.string(), c.path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(ParsesAsXml(page_file));
    const std::string page = ReadFile(page_file);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"de\"")) << page.substr(0, 80);
    EXPECT_NE(page.find("<meta charset=\"utf-8\" />"), std::string::npos);
    EXPECT_NE(page.find("<title>" + c.title + "</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>" + c.title + "</h1>"), std::string::npos);
    // Self-contained: nothing run, nothing fetched.
    for (const char* absent : {"<script", "src=", "<link", "url("}) EXPECT_EQ(page.find(absent), std::string::npos) << absent;
    // Eight articles an issue, and the missing one listed, marked and not linked.
    EXPECT_EQ(Count(page, "<pre>"), 8 * c.issues);
    EXPECT_EQ(Count(page, "<li class=\"fehlt\">Leserbriefe (folgt) (Artikel fehlt)</li>"), c.issues);
    // The separators as the menu draws them: a row of 32 frame pieces.
    std::string separator_row;
    for (int i = 0; i < 32; ++i) separator_row += "─";
    EXPECT_EQ(Count(page, "role=\"separator\""), 3 * c.issues);
    EXPECT_EQ(Count(page, "aria-hidden=\"true\">" + separator_row + "</li>"), 3 * c.issues);
    EXPECT_NE(page.find("Spieletests: Burgfried &amp; Co.</a>"), std::string::npos);
    EXPECT_NE(page.find("&quot;Klangwerk 16&quot;"), std::string::npos);
    // The box pieces of the articles through their stand-ins.
    EXPECT_NE(page.find("│"), std::string::npos);
  }
}

TEST(ExportRunTest, TheShelfsPageHoldsItsIssuesInShelfOrder) {
  TempDirectory out;
  const fs::path page_file = out.Path() / "regal.html";
  ASSERT_EQ(RunProgram({"--export-html", page_file.string(), Regal}).status, 0);
  const std::string page = ReadFile(page_file);
  std::size_t last = 0;
  for (const char* number : {"2/94", "3/94", "4/94"}) {
    const std::size_t at = page.find("-titel\">Sektorbote " + std::string(number));
    ASSERT_NE(at, std::string::npos) << number;
    EXPECT_GT(at, last) << number;
    last = at;
  }
  EXPECT_NE(page.find("<p class=\"ordner\">HEFT10</p>"), std::string::npos);
}

// The lines between rules: the headers of the issues and articles.
std::vector<std::string> Headers(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  std::vector<std::string> headers;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const bool rule_above = lines[i - 1].size() >= 76 && (lines[i - 1].find_first_not_of('-') == std::string::npos ||
                                                           lines[i - 1].find_first_not_of('=') == std::string::npos);
    if (rule_above && lines[i + 1] == lines[i - 1] && !lines[i].empty()) headers.push_back(lines[i]);
  }
  return headers;
}

TEST(ExportRunTest, TheTextHoldsEveryArticleInContentsOrderInTheLocalesCharset) {
  const std::vector<std::string> articles = {
      "Vorwort der Redaktion (VORWORT.TXT)",  "DOS-Tips: Mehr Speicher (DOSTIPS.TXT)",
      "Test: Soundkarte Klangwerk 16 (KLANG.TXT)", "Pascal-Kurs Teil 3: Schleifen (KURS.TXT)",
      "Spieletests: Burgfried & Co. (SPIELE.TXT)", "Geschichte: Der letzte Sektor (STORY.TXT)",
      "Kleinanzeigen und Tauschbörse (TAUSCH.TXT)", "Impressum (IMPRESS.TXT)",
  };
  const ProgramRun run = RunProgram({"--export-text", "-", Heft});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> expected = {"Sektorbote 4/94 - Das Diskmagazin für Tüftler"};
  expected.insert(expected.end(), articles.begin(), articles.end());
  EXPECT_EQ(Headers(run.out), expected);
  EXPECT_NE(run.out.find("\nOb sich die Mühe gelohnt hat, verrät der Befehl MEM /C. Unter \"Größter\n"),
            std::string::npos);

  // In the C locale, in ASCII, to a file as to standard output.
  TempDirectory out;
  const fs::path text_file = out.Path() / "heft.txt";
  const ProgramRun ascii = RunProgram({"--export-text", text_file.string(), Heft}, MAGAZIN_PROGRAM, CLocale());
  ASSERT_EQ(ascii.status, 0) << ascii.err;
  const std::string text = ReadFile(text_file);
  for (char c : text) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "kein ASCII";
  EXPECT_EQ(Headers(text).front(), "Sektorbote 4/94 - Das Diskmagazin fuer Tueftler");
  EXPECT_EQ(Headers(text).at(7), "Kleinanzeigen und Tauschboerse (TAUSCH.TXT)");
  EXPECT_NE(text.find("\nOb sich die Muehe gelohnt hat, verraet der Befehl MEM /C. Unter \"Groesster\n"),
            std::string::npos);

  // A shelf: each issue headed by its title and folder, in shelf order, its articles after it.
  const std::vector<std::string> shelf = Headers(RunProgram({"--export-text", "-", Regal}).out);
  ASSERT_EQ(shelf.size(), 3 * 9u);
  for (std::size_t i = 0; i < 3; ++i) {
    const char* const issues[] = {"Sektorbote 2/94 - Das Diskmagazin für Tüftler (HEFT8)",
                                  "Sektorbote 3/94 - Das Diskmagazin für Tüftler (HEFT9)",
                                  "Sektorbote 4/94 - Das Diskmagazin für Tüftler (HEFT10)"};
    EXPECT_EQ(shelf[9 * i], issues[i]);
    EXPECT_EQ(std::vector<std::string>(shelf.begin() + 9 * static_cast<long>(i) + 1,
                                       shelf.begin() + 9 * static_cast<long>(i) + 9),
              articles);
  }
}

TEST(ExportRunTest, GrepPrintsEachLineThatHoldsTheWordAsGrepDoes) {
  const std::string dostips = "DOSTIPS.TXT:47: Ob sich die Mühe gelohnt hat, verrät der Befehl MEM /C. Unter \"Größter";
  const struct {
    std::vector<std::string> arguments;
    bool c_locale;
    int status;
    std::string out;
    std::string err;  // a part of it
  } cases[] = {
      {{"--grep", "gRÖßTER", Heft}, false, 0, dostips + "\n", ""},
      {{"--grep=größter", Regal}, false, 0, "HEFT8/" + dostips + "\nHEFT9/" + dostips + "\nHEFT10/" + dostips + "\n", ""},
      {{"--grep", "größter", Heft},
       true,
       0,
       "DOSTIPS.TXT:47: Ob sich die Muehe gelohnt hat, verraet der Befehl MEM /C. Unter \"Groesster\n",
       ""},
      // A first letter in the other case, an umlaut among them.
      {{"--grep", "üBUNG", Heft}, false, 0, "KURS.TXT:140: Mit etwas Übung wird Ihnen die Wahl bald leichtfallen.\n", ""},
      // A word ending in a blank finds the blanks the viewer fills a line out with.
      {{"--grep", "schleifen ", Heft}, false, 0, "KURS.TXT:1: PASCAL-KURS, TEIL 3: SCHLEIFEN\n", ""},
      {{"--grep", "Diskettenlaufwerkskabelbinder", Heft}, false, 1, "", ""},
      {{"--grep", "€", Heft}, false, 1, "", ""},  // no character of code page 437: found nowhere
      {{"--grep", "Mühe", Heft + "/FEHLT"}, false, 2, "", "magazin: Das Heftverzeichnis "},
      {{"--grep", "", Heft}, false, 2, "", "magazin: Die Option --grep braucht ein Wort"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ProgramRun run =
        c.c_locale ? RunProgram(c.arguments, MAGAZIN_PROGRAM, CLocale()) : RunProgram(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
  }
}

// In a Latin-1 locale both ways are Latin-1: the word read in it, the lines and the text written
// in it, only what it lacks (the box pieces, say) spelled as in ASCII.
TEST(ExportRunTest, InLatin1TheWordIsReadAndTheTextWrittenInLatin1) {
  const auto locales = testing::Latin1Locale();
  if (!locales) return;
  std::vector<std::string> latin1 = testing::Utf8Environment();
  latin1.back() = "LC_ALL=de_DE.ISO-8859-1";
  latin1.push_back("LOCPATH=" + *locales);
  const std::string line = "DOSTIPS.TXT:47: Ob sich die M\xFChe gelohnt hat, verr\xE4t der Befehl MEM /C. Unter \"Gr\xF6\xDFter\n";
  for (const char* word : {"gr\xD6\xDFter", "GR\xF6\xDF"}) {
    const ProgramRun run = RunProgram({"--grep", word, Heft}, MAGAZIN_PROGRAM, latin1);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, line) << word;
  }
  const ProgramRun text = RunProgram({"--export-text", "-", Heft}, MAGAZIN_PROGRAM, latin1);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(Headers(text.out).front(), "Sektorbote 4/94 - Das Diskmagazin f\xFCr T\xFC" "ftler");
  EXPECT_EQ(Headers(text.out).at(7), "Kleinanzeigen und Tauschb\xF6rse (TAUSCH.TXT)");
  EXPECT_EQ(text.out.find("\xC3"), std::string::npos);
  // A message too.
  const ProgramRun missing = RunProgram({"--grep", "M\xFChe", Heft + "/FEHLT"}, MAGAZIN_PROGRAM, latin1);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.find("\xC3"), std::string::npos) << missing.err;
}

// An issue on the shelf that cannot be read is told and does not stop the search in the others;
// the status is grep's for an error, whatever was found.
TEST(ExportRunTest, GrepOnAShelfGoesOnPastAnIssueItCannotRead) {
  TempDirectory shelf;
  shelf.Write("HEFT1/MAGAZIN.INI", testing::CrLf({"Heft eins", "A.TXT  Eins"}));
  shelf.Write("HEFT1/A.TXT", testing::CrLf({"Ein Wort", "noch ein WORT"}));
  shelf.Write("HEFT2/MAGAZIN.INI", testing::CrLf({"Heft zwei", "A.TXT"}));
  shelf.Write("HEFT3/MAGAZIN.INI", testing::CrLf({"Heft drei", "A.TXT  Drei"}));
  shelf.Write("HEFT3/A.TXT", testing::CrLf({"W\x94rter", "Kein Wort mehr"}));
  const ProgramRun run = RunProgram({"--grep", "wort", shelf.Path().string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "HEFT1/A.TXT:1: Ein Wort\nHEFT1/A.TXT:2: noch ein WORT\nHEFT3/A.TXT:2: Kein Wort mehr\n");
  EXPECT_TRUE(run.err.starts_with("magazin: HEFT2: Fehler in MAGAZIN.INI...\n")) << run.err;
}

TEST(ExportRunTest, AnExportOntoAFileOfTheIssueIsRefused) {
  TempDirectory copy;
  fs::copy(Heft, copy.Path() / "heft");
  const fs::path article = copy.Path() / "heft" / "KURS.TXT";
  const std::string before = ReadFile(article);
  const ProgramRun run = RunProgram({"--export-html", article.string(), (copy.Path() / "heft").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("gehört zum Heft; magazin schreibt nicht ins Heft."), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(article), before);
}

TEST(ExportRunTest, AnExportIsWrittenWholeOrNotAtAll) {
  // The first issue is written out before the second fails to read: more than any buffer holds.
  TempDirectory shelf;
  shelf.Write("HEFT1/MAGAZIN.INI", testing::CrLf({"Heft eins", "A.TXT  Eins"}));
  shelf.Write("HEFT1/A.TXT", testing::CrLf(std::vector<std::string>(2000, std::string(76, 'x'))));
  shelf.Write("HEFT2/MAGAZIN.INI", testing::CrLf({"Heft zwei", "A.TXT"}));
  TempDirectory out;
  out.Write("seite.html", "alt\n");
  const ProgramRun run = RunProgram({"--export-html", (out.Path() / "seite.html").string(), "--export-text",
                                     (out.Path() / "neu.txt").string(), shelf.Path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with("magazin: HEFT2: Fehler in MAGAZIN.INI...\n")) << run.err;
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(out.Path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"seite.html"});
  EXPECT_EQ(ReadFile(out.Path() / "seite.html"), "alt\n");
  // Standard output gets nothing either.
  EXPECT_EQ(RunProgram({"--export-text", "-", shelf.Path().string()}).out, "");
}

}  // namespace
}  // namespace magazin
