// Searching the article in the viewer: finding from place to place, the prompt, the mark, the notes.
#include "program/viewer/search.h"

#include <gtest/gtest.h>

#include "program/core/look.h"
#include "tests/program/program_test.h"
#include "program/mouse/mouse.h"
#include "program/viewer/show_article.h"

namespace magazin {
namespace {

TEST(ArticleSearchTest, FindTable) {
  const std::vector<std::string> lines = {"eins zwei", "drei", "zwei drei ZWEI", "vier"};
  struct Case {
    std::string word;
    TextPlace from;
    std::optional<TextPlace> place;
    bool wrapped;
  };
  const std::vector<Case> cases = {
      {"zwei", {0, 0}, TextPlace{0, 5}, false}, {"zwei", {0, 6}, TextPlace{2, 0}, false},
      {"zwei", {2, 1}, TextPlace{2, 10}, false}, {"zwei", {2, 11}, TextPlace{0, 5}, true},
      {"drei", {1, 0}, TextPlace{1, 0}, false},  {"vier", {3, 1}, TextPlace{3, 0}, true},  // itself again
      {"eins", {1, 0}, TextPlace{0, 0}, true},   {"fünf", {0, 0}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.word << " from " << c.from.line << "," << c.from.start);
    const SearchFound found = FindInArticle(lines, c.word, c.from);
    EXPECT_EQ(found.place, c.place);
    EXPECT_EQ(found.wrapped, c.wrapped);
  }
  EXPECT_EQ(FindInArticle({}, "zwei", {0, 0}).place, std::nullopt);
}

TEST(ArticleSearchTest, TopLineGoesAsFarAsEnd) {
  struct Case {
    int line, count, top;
  };
  const std::vector<Case> cases = {{74, 100, 74}, {75, 100, 75}, {76, 100, 75}, {99, 100, 75},
                                   {0, 100, 0},   {20, 25, 0},   {20, 26, 1},   {3, 24, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << " of " << c.count);
    EXPECT_EQ(TopLineFor(c.line, static_cast<std::int16_t>(c.count)), c.top);
  }
}

class SearchScreenTest : public ProgramTest {
 protected:
  void SetUp() override {
    // 40 lines: the word at line 10 (from 1), twice at line 30, "Hier" only at line 10.
    for (int i = 1; i <= 40; ++i) lines.push_back("Zeile " + std::to_string(i));
    lines[9] = "Hier steht das Wort Suche einmal.";
    lines[29] = "suche und SUCHE";
    issue.Write("A.TXT", CrLf(lines));
  }
  // The viewer on A.TXT over a screen like the menu's, stopped at the wait after `events`.
  void Run(const std::string& events) {
    PutMenuLikeScreen();
    pc.Script(events);
    ASSERT_EQ(RunUntilEnd([&] { ShowArticle(pc.program, "A.TXT"); }), ExitLeft);
  }
  // The character bytes of one row's cells, columns `from` to `to`.
  std::string Cells(int row, int from, int to) const {
    std::string cells;
    for (int column = from; column <= to; ++column) cells += static_cast<char>(CharAt(pc.machine, row, column));
    return cells;
  }
  // The marked cells of the text rows, as "row:first-last" for each run of them.
  std::string Marks() const {
    std::string marks;
    for (int row = look::ArticleRowSpan.first; row <= look::ArticleRowSpan.last; ++row) {
      for (int column = 1; column <= ScreenColumns; ++column) {
        if (AttributeAt(pc.machine, row, column) != look::SearchMarkAttribute) continue;
        int last = column;
        while (last < ScreenColumns && AttributeAt(pc.machine, row, last + 1) == look::SearchMarkAttribute) ++last;
        marks += (marks.empty() ? "" : " ") + std::to_string(row) + ":" + std::to_string(column) + "-" +
                 std::to_string(last);
        column = last;
      }
    }
    return marks;
  }
  static std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
  }

  std::vector<std::string> lines;
};

TEST_F(SearchScreenTest, PromptTakesTheWord) {
  std::string too_long = "/";
  for (int i = 0; i < SearchWordLimit + 2; ++i) too_long += " x";
  struct Case {
    std::string events, word;
  };
  const std::vector<Case> cases = {
      {"/", ""},
      {"/ a b c Backspace d", "abd"},
      {"/ Backspace a Left Tab F2 b", "ab"},  // keys neither printable nor the prompt's do nothing
      {"/ a F1 Enter ? b", "a?b"},            // the help comes and goes; `?` is a letter here
      {"/ ä ß key:254 key:255 Space key:127", "\x84\xE1\xFE \x7F"},
      {too_long, std::string(static_cast<std::size_t>(SearchWordLimit), 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    Run(c.events);
    EXPECT_EQ(Cells(28, 2, 79), Padded(" Suchen: " + c.word + "_", 78));
    EXPECT_EQ(CharAt(pc.machine, 28, 1), glyph::LowerLeft);
    EXPECT_EQ(CharAt(pc.machine, 28, 80), glyph::LowerRight);
    EXPECT_EQ(AttributeAt(pc.machine, 28, 1), look::FrameAttribute);
    for (int column = 2; column <= 79; ++column) ASSERT_EQ(AttributeAt(pc.machine, 28, column), 63) << column;
    EXPECT_EQ(Cells(3, 3, 78), Padded(lines[0], 76));
    EXPECT_TRUE(look::ShowsSearchPrompt(pc.machine.video));
    EXPECT_TRUE(look::ShowsViewer(pc.machine.video));  // hosts still see the viewer
  }
}

TEST_F(SearchScreenTest, CancellingLeavesTheScreenAsBefore) {
  struct Case {
    std::string before, cancel;
  };
  const std::vector<Case> cases = {
      {"PgDn", "/ a b Esc"},
      {"PgDn", "/ Enter"},
      {"PgDn", "/ x Backspace Enter"},
      {"/ s u c h e Enter", "/ q Esc"},           // a word marked stays marked
      {"/ s u c h e Enter", "/ click:20,5 Esc"},  // and a click in the prompt does nothing
  };
  MouseInit(pc.program);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " then " + c.cancel);
    Run(c.before);
    const auto before = pc.machine.video.ReadBlock();
    Run(c.before + " " + c.cancel);
    EXPECT_EQ(pc.machine.video.ReadBlock(), before);
    EXPECT_FALSE(look::ShowsSearchPrompt(pc.machine.video));
  }
}

TEST_F(SearchScreenTest, FindingMarkingAndNotes) {
  struct Case {
    std::string events;
    int top_line;  // from 1
    std::string marks, note;
  };
  const std::string wrapped = " Wieder von vorn";
  const std::vector<Case> cases = {
      {"/ s u c h e Enter", 10, "3:23-27", ""},
      {"/ s u c h e Enter Up", 9, "4:23-27", ""},  // the mark goes with its line
      {"/ s u c h e Enter Down", 11, "", ""},
      {"/ s u c h e Enter Down PgUp", 1, "12:23-27", ""},
      {"/ s u c h e Enter n", 16, "17:3-7", ""},  // line 30, as far as End goes
      {"/ s u c h e Enter n n", 16, "17:13-17", ""},
      {"/ s u c h e Enter n n n", 10, "3:23-27", wrapped},
      {"/ s u c h e Enter n n n Down", 11, "", ""},  // the next key takes the note down
      {"PgDn / s u c h e Enter", 16, "17:3-7", ""},  // from the top line on
      {"End / h i e r Enter", 10, "3:3-6", wrapped},
      {"/ h i e r Enter n", 10, "3:3-6", wrapped},  // the only place, found again
      {"/ x y Enter", 1, "", " Nicht gefunden: xy"},
      {"/ s u c h e Enter / x y Enter", 10, "", " Nicht gefunden: xy"},
      {"/ s u c h e Enter / x y Enter n", 10, "", " Nicht gefunden: xy"},
      {"n PgDn n", 16, "", ""},  // before a word is asked for, n is a key the viewer ignores
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    Run(c.events);
    EXPECT_EQ(Cells(3, 3, 78), Padded(lines[static_cast<std::size_t>(c.top_line - 1)], 76));
    EXPECT_EQ(Marks(), c.marks);
    if (c.note.empty()) {
      EXPECT_EQ(RowText(pc.machine, 28), "+" + std::string(78, '-') + "+");
    } else {
      EXPECT_EQ(Cells(28, 2, 79), Padded(c.note, 78));
      EXPECT_TRUE(look::ShowsSearchPrompt(pc.machine.video));
    }
  }
}

}  // namespace
}  // namespace magazin
