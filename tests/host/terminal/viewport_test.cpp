// The window of the screen on a terminal with fewer rows: which rows it holds, that every line of
// an article comes into it, and that the terminal shows exactly those rows.
#include "host/terminal/viewport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "program/display/stand_ins.h"
#include "host/terminal/screen_encoder.h"
#include "host/terminal/vterm_screen.h"

namespace magazin {
namespace {

TEST(ViewportTest, FitOfTheTerminal) {
  struct Case {
    int columns, rows;
    TerminalFit fit;
  };
  const std::vector<Case> cases = {
      {80, 28, TerminalFit::Whole},    {120, 40, TerminalFit::Whole},   {80, 27, TerminalFit::Window},
      {200, 20, TerminalFit::Window},  {80, 19, TerminalFit::TooSmall}, {79, 28, TerminalFit::TooSmall},
      {79, 24, TerminalFit::TooSmall}, {0, 0, TerminalFit::TooSmall},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitOf(c.columns, c.rows), c.fit) << c.columns << " x " << c.rows;
  }
}

const char* MoveName(ArticleMove move) {
  switch (move) {
    case ArticleMove::None: return "none";
    case ArticleMove::Opened: return "opened";
    case ArticleMove::Back: return "back";
    case ArticleMove::Forward: return "forward";
    case ArticleMove::Start: return "start";
    case ArticleMove::End: return "end";
  }
  return "?";
}

TEST(ViewportTest, WindowFollowsTheSelectionOrTheArticlesTextRows) {
  struct Case {
    int previous, height;
    ScreenKind kind;
    int selected;  // the menu's selected row
    ArticleMove move;
    int first;
  };
  constexpr ScreenKind Menu = ScreenKind::Menu, Viewer = ScreenKind::Viewer, SearchPrompt = ScreenKind::SearchPrompt;
  using enum ArticleMove;
  const std::vector<Case> cases = {
      // The menu: the window moves only as far as the selection makes it, and stays on the screen.
      {1, 20, Menu, 3, None, 1},
      {1, 20, Menu, 20, None, 1},
      {1, 20, Menu, 21, None, 2},
      {8, 20, Menu, 27, None, 8},
      {1, 20, Menu, 27, None, 8},
      {8, 20, Menu, 7, None, 7},
      {5, 24, Menu, 3, None, 3},
      {1, 27, Menu, 27, None, 1},
      // No selection seen (the start-up, the end): the window stays, kept on the screen.
      {6, 20, Menu, 0, None, 6},
      {9, 27, Menu, 0, None, 2},
      // The viewer where all 25 text rows fit: every one of them, and the frame from the top.
      {1, 27, Viewer, 0, Opened, 1},
      {1, 26, Viewer, 0, Opened, 2},
      {1, 25, Viewer, 0, Opened, 3},
      {1, 26, Viewer, 0, End, 3},
      {3, 26, Viewer, 0, Forward, 3},
      {3, 26, Viewer, 0, Back, 2},
      {2, 26, Viewer, 0, None, 2},
      // Where they do not fit: within them, a row along with each line, to either end.
      {1, 24, Viewer, 0, Opened, 3},
      {3, 24, Viewer, 0, Forward, 4},
      {4, 24, Viewer, 0, Forward, 4},
      {4, 24, Viewer, 0, Back, 3},
      {3, 24, Viewer, 0, Back, 3},
      {3, 20, Viewer, 0, End, 8},
      {8, 20, Viewer, 0, Start, 3},
      {8, 20, Viewer, 0, Opened, 3},
      {5, 20, Viewer, 0, None, 5},
      {12, 20, Viewer, 0, None, 8},  // from the menu's window, into the text rows
      // The search prompt in the bottom row: the window holds it, whatever the key.
      {3, 20, SearchPrompt, 0, None, 9},
      {5, 24, SearchPrompt, 0, Forward, 5},
      {2, 27, SearchPrompt, 0, None, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseWindow(c.previous, c.height, c.kind, c.selected, c.move), c.first)
        << (c.kind == Menu ? "menu" : c.kind == Viewer ? "viewer" : "search prompt") << ", from row " << c.previous << ", " << c.height
        << " rows, selected row " << c.selected << ", move " << MoveName(c.move);
  }
}

// The article's text rows from line `first` on, of an article of `lines` lines: the line number in
// each, blank below the end.
VideoMemory ArticleRows(int first, int lines) {
  VideoMemory video;
  for (int row = look::ArticleRowSpan.first; row <= look::ArticleRowSpan.last; ++row) {
    const int line = first + row - look::ArticleRowSpan.first;
    const std::string text = line < lines ? "Zeile " + std::to_string(line) : "";
    for (std::size_t n = 0; n < text.size(); ++n) {
      video.WriteByte(CellOffset(row, look::ArticleColumn + static_cast<int>(n)), static_cast<std::uint8_t>(text[n]));
    }
  }
  return video;
}

// The viewer's text as its keys move it (Up and Down by a line, Home and End), and the window as
// the terminal host moves it with the same keys, told from the text rows before each and after.
struct ReadArticle {
  ReadArticle(int article_lines, int terminal_rows)
      : lines(article_lines),
        height(terminal_rows),
        first(ChooseWindow(1, height, ScreenKind::Viewer, 0, ArticleMove::Opened)) {}

  int lines, height;
  int top_line = 0;
  int first;
  std::set<int> seen;

  void Look() {
    for (int row = first; row < first + height; ++row) {
      const int line = top_line + row - look::ArticleRowSpan.first + 1;
      if (look::ArticleRowSpan.Holds(row) && line >= 1 && line <= lines) seen.insert(line);
    }
  }
  void Press(const KeyRead& key) {
    const int last_top = std::max(lines - 25, 0);
    const VideoMemory before = ArticleRows(top_line, lines);
    if (key == ExtendedKey(scan::Down)) top_line = std::min(top_line + 1, last_top);
    if (key == ExtendedKey(scan::Up)) top_line = std::max(top_line - 1, 0);
    if (key == ExtendedKey(scan::End)) top_line = last_top;
    if (key == ExtendedKey(scan::Home)) top_line = 0;
    const VideoMemory after = ArticleRows(top_line, lines);
    for (ArticleMove move : WindowMovesOf({key}, &before, after)) {
      if (TextBeyondWindow(after, first, height, move)) first = ChooseWindow(first, height, ScreenKind::Viewer, 0, move);
    }
    Look();
  }
};

TEST(ViewportTest, EveryLineOfAnArticleComesIntoTheWindow) {
  for (int height = 20; height <= 27; ++height) {
    for (int lines : {1, 10, 20, 25, 26, 33, 100}) {
      SCOPED_TRACE(std::to_string(lines) + " lines, " + std::to_string(height) + " rows");
      // Line by line to the end, and back to the start.
      ReadArticle down{lines, height};
      down.Look();
      for (int i = 0; i < lines + 10; ++i) down.Press(ExtendedKey(scan::Down));
      EXPECT_EQ(down.seen.size(), static_cast<std::size_t>(lines));
      // An article the window holds whole keeps its first line in view.
      if (lines <= height) {
        EXPECT_LE(down.first, look::ArticleRowSpan.first);
      }
      ReadArticle up{lines, height};
      up.Press(ExtendedKey(scan::End));
      up.seen.clear();
      up.Look();
      for (int i = 0; i < lines + 10; ++i) up.Press(ExtendedKey(scan::Up));
      EXPECT_EQ(up.seen.size(), static_cast<std::size_t>(lines));
      // No line is passed over on the way: what has been seen runs from the first line on.
      ReadArticle step{lines, height};
      step.Look();
      for (int i = 0; i < lines + 10; ++i) {
        step.Press(ExtendedKey(scan::Down));
        ASSERT_EQ(step.seen.size(), static_cast<std::size_t>(*step.seen.rbegin())) << "after " << i + 1 << " presses";
      }
    }
  }
}

// Keys the viewer acted on together: the window goes a row for each line the text could not go.
TEST(ViewportTest, LineKeysMoveTheWindowOnlyWhereTheTextCouldNotGo) {
  struct Case {
    const char* what;
    std::vector<KeyRead> keys;
    int before_first, after_first;  // the text's first line before the keys and after
    bool before_known;
    std::vector<ArticleMove> moves;
  };
  const KeyRead down = ExtendedKey(scan::Down), up = ExtendedKey(scan::Up);
  const std::vector<KeyRead> three_downs(3, down), thirty_downs(30, down);
  using enum ArticleMove;
  const std::vector<Case> cases = {
      {"a line on", {down}, 10, 11, true, {}},
      {"a line on at the end", {down}, 75, 75, true, {Forward}},
      {"three on, the last two at the end", three_downs, 74, 75, true, {Forward, Forward}},
      {"three back, the last one at the start", {up, up, up}, 2, 0, true, {Back}},
      {"more on than the text rows hold, to the end", thirty_downs, 40, 75, true, {End}},
      {"more on than the text rows hold, at the end already", thirty_downs, 75, 75, true, std::vector(30, Forward)},
      {"the screen before not known", {down}, 75, 75, false, {}},
      {"a line on and one back", {down, up}, 75, 74, true, {}},
      {"a line on, then End", {down, ExtendedKey(scan::End)}, 10, 75, true, {End}},
  };
  for (const Case& c : cases) {
    const VideoMemory before = ArticleRows(c.before_first, 100);
    const std::vector<ArticleMove> moves =
        WindowMovesOf(c.keys, c.before_known ? &before : nullptr, ArticleRows(c.after_first, 100));
    EXPECT_EQ(moves, c.moves) << c.what;
  }
}

TEST(ViewportTest, ArticleMovesOfTheViewersKeys) {
  EXPECT_EQ(ArticleMoveOf(ExtendedKey(scan::Up)), ArticleMove::Back);
  for (const KeyRead& key : {ExtendedKey(scan::Down), OrdinaryKey(key::Enter), OrdinaryKey(key::Space)}) {
    EXPECT_EQ(ArticleMoveOf(key), ArticleMove::Forward);
  }
  EXPECT_EQ(ArticleMoveOf(ExtendedKey(scan::Home)), ArticleMove::Start);
  EXPECT_EQ(ArticleMoveOf(ExtendedKey(scan::End)), ArticleMove::End);
  for (const KeyRead& key : {ExtendedKey(scan::PageDown), ExtendedKey(scan::PageUp), OrdinaryKey('a')}) {
    EXPECT_EQ(ArticleMoveOf(key), ArticleMove::None);
  }
}

TEST(ViewportTest, APageAtTheArticlesEndOrStartTakesTheWindowThere) {
  struct Case {
    const char* what;
    KeyRead key;
    int before_first, after_first, lines;
    ArticleMove move;
  };
  const KeyRead down = ExtendedKey(scan::PageDown), up = ExtendedKey(scan::PageUp);
  const std::vector<Case> cases = {
      {"a whole page on", down, 0, 24, 100, ArticleMove::None},
      {"a page on to the end", down, 60, 75, 100, ArticleMove::End},
      {"at the end already", down, 75, 75, 100, ArticleMove::End},
      {"an article shorter than the window", down, 0, 0, 20, ArticleMove::None},
      {"a whole page back", up, 48, 24, 100, ArticleMove::None},
      {"a page back to the start", up, 10, 0, 100, ArticleMove::Start},
      {"another key", ExtendedKey(scan::Down), 60, 75, 100, ArticleMove::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageMoveOf(c.key, ArticleRows(c.before_first, c.lines), ArticleRows(c.after_first, c.lines)), c.move)
        << c.what;
  }
}

// Each row of the screen tells which it is: its letter in every cell, its own colours.
ScreenFrame LettersFrame(int terminal_rows) {
  ScreenFrame frame;
  frame.columns = ScreenColumns;
  frame.rows = terminal_rows;
  for (int n = 0; n < 16; ++n) {
    frame.colours[static_cast<std::size_t>(n)] = {static_cast<std::uint8_t>(16 * n), 0, static_cast<std::uint8_t>(n)};
  }
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      frame.At(row, column) = {static_cast<std::uint8_t>('A' + row), static_cast<std::uint8_t>(0x10 * (row % 8) + 15)};
    }
  }
  return frame;
}

// The terminal shows rows `first` on, with the marks where rows are cut off.
::testing::AssertionResult ShowsWindow(const testing::VtermScreen& terminal, int first, int height) {
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      std::string wanted(1, static_cast<char>('A' + first - 1 + row));
      if (column == ScreenColumns - 1 && row == 0 && first > 1) wanted = StandIn(CutAboveMark.code);
      if (column == ScreenColumns - 1 && row == height - 1 && first + height - 1 < ScreenRows) {
        wanted = StandIn(CutBelowMark.code);
      }
      if (terminal.Character(row, column) != wanted) {
        return ::testing::AssertionFailure() << "from row " << first << ": terminal row " << row + 1 << ", column "
                                             << column + 1 << " shows " << terminal.Character(row, column)
                                             << "\n" << terminal.Picture();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ViewportTest, TheTerminalShowsTheWindowsRowsAndItsMarks) {
  TerminalCaps caps;
  caps.colours = ColourDepth::Direct;
  for (int height : {20, 24, 27}) {
    const ScreenFrame whole = LettersFrame(height);
    testing::VtermScreen terminal(ScreenColumns, height);
    std::optional<ScreenFrame> shown;
    // Drawn afresh, then moved a row at a time to the end and back, then by jumps.
    std::vector<int> firsts = {1};
    for (int first = 2; first <= ScreenRows - height + 1; ++first) firsts.push_back(first);
    for (int first = ScreenRows - height; first >= 1; --first) firsts.push_back(first);
    const int last_first = ScreenRows - height + 1;
    firsts.insert(firsts.end(), {last_first, 1, (last_first + 1) / 2 + 1});
    for (int first : firsts) {
      const ScreenFrame window = WindowFrame(whole, first, height);
      ASSERT_TRUE(window.Fits());
      terminal.Feed(EncodeFrame(shown ? &*shown : nullptr, window, caps));
      ASSERT_TRUE(ShowsWindow(terminal, first, height));
      shown = window;
    }
  }
}

}  // namespace
}  // namespace magazin
