// The lines the reader adds after the original's messages: which file, which line, what was found.
#include "session/issue_hints.h"

#include <gtest/gtest.h>

namespace magazin {
namespace {

// Feeds the hint functions with raw file bytes and the way they were read, and compares the German
// text that comes back. A contents file can earn a list of hints, which Joined flattens with a
// line feed after each, so one comparison checks their text, number and order, and no hints give
// an empty string. An article has at most one hint, so its optional is compared as it is.
std::string Joined(const std::vector<std::string>& hints) {
  std::string text;
  for (const std::string& hint : hints) text += hint + "\n";
  return text;
}

TEST(IssueHintsTest, ContentsFileHintsNameTheLineAndTheReason) {
  struct Case {
    const char* what;
    std::string bytes;
    RunEnd end;
    // Line feed ends first, UTF-8 second: {true, false} reads with --lf, {false, true} with
    // --utf8, {} with neither.
    TextMode reading;
    std::string hints;
  };
  const Case cases[] = {
      {"a sound file", "Titel\r\nA.TXT Eins\r\n", RunEnd::Left, {}, ""},
      {"a tab between name and title", "Titel\r\nA.TXT Eins\r\nB.TXT\tZwei\r\n", RunEnd::FormatError, {},
       "MAGAZIN.INI, Zeile 3: zwischen Dateiname und Titel steht ein Tabulator\n"},
      {"a name without a title, after blank lines and a separator", "\r\n  Titel\r\n\r\nA.TXT Eins\r\n-\r\n\r\nB.TXT\r\n",
       RunEnd::FormatError, {}, "MAGAZIN.INI, Zeile 7: nach dem Dateinamen B.TXT fehlt der Titel\n"},
      {"the title alone", "Titel\r\n\r\n", RunEnd::InputPastEnd, {},
       "MAGAZIN.INI, Zeile 1: nach dem Titel des Hefts endet die Datei, es fehlt der erste Eintrag\n"},
      {"an empty file", "", RunEnd::InputPastEnd, {}, "MAGAZIN.INI ist leer: es fehlt der Titel des Hefts\n"},
      {"blank lines only", "  \r\n\r\n", RunEnd::InputPastEnd, {},
       "MAGAZIN.INI enthält nur leere Zeilen: es fehlt der Titel des Hefts\n"},
      {"line feeds alone: one long line, and that is the fault", "Titel\nA.TXT Eins\n", RunEnd::InputPastEnd, {},
       "MAGAZIN.INI hat Zeilenenden ohne CR: mit --lf lesen\n"},
      {"line feeds alone, read with --lf", "Titel\nA.TXT\n", RunEnd::FormatError, {true, false},
       "MAGAZIN.INI, Zeile 2: nach dem Dateinamen A.TXT fehlt der Titel\n"},
      {"UTF-8 text, and the run went well", "Heft f\xC3\xBCr alle\r\nA.TXT Eins\r\n", RunEnd::Left, {},
       "MAGAZIN.INI ist in UTF-8 geschrieben: mit --utf8 lesen\n"},
      {"UTF-8 text read with --utf8", "Heft f\xC3\xBCr alle\r\nA.TXT Eins\r\n", RunEnd::Left, {false, true}, ""},
      {"code page 437 umlauts are no UTF-8", "Heft f\x81r alle\r\nA.TXT Eins\r\n", RunEnd::Left, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Joined(ContentsFileHints("MAGAZIN.INI", c.bytes, c.end, c.reading)), c.hints);
  }
}

TEST(IssueHintsTest, ArticleAndMissingContentsFileHints) {
  EXPECT_EQ(TextFileHint("VORWORT.TXT", "Zeile\nZeile\n", {}), "VORWORT.TXT hat Zeilenenden ohne CR: mit --lf lesen");
  EXPECT_EQ(TextFileHint("VORWORT.TXT", "Zeile\r\nZeile\n", {}), std::nullopt);  // CR LF with a stray LF
  EXPECT_EQ(TextFileHint("VORWORT.TXT", "Zeile\nZeile\n", {true, false}), std::nullopt);
  // The text ends in a lone C3h, the start of a character cut off, yet the whole ü before it is
  // enough for the hint.
  EXPECT_EQ(TextFileHint("STORY.TXT", "Gr\xC3\xBC\xC3", {}), "STORY.TXT ist in UTF-8 geschrieben: mit --utf8 lesen");
  EXPECT_EQ(MissingContentsHint("HEFT.ZIP", {"HEFT12.INI", "MAGAZIN.INI"}), "Gesucht in HEFT.ZIP nach HEFT12.INI, MAGAZIN.INI");
}

}  // namespace
}  // namespace magazin
