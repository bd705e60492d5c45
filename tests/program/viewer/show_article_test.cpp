// The article viewer: loading, the window, paging by keys and mouse, and the screen put back.
#include "program/viewer/show_article.h"

#include <gtest/gtest.h>

#include "program/app/main_sequence.h"
#include "tests/program/program_test.h"
#include "program/mouse/mouse.h"

namespace magazin {
namespace {

std::string NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("Zeile " + std::to_string(i));
  return CrLf(lines);
}

// The window holds 25 lines, so the top line stays between 0 and count - 25, or at 0 for shorter
// articles. A page is 24 lines, which keeps one line in view: from 72 of 100, PageDown would reach
// 96 and is held at 75. Keys that leave give the top line back unchanged.
TEST(ViewerTest, KeyTable) {
  struct Case {
    int top, count;
    KeyRead key;
    int expected_top;
    bool leave;
  };
  const std::vector<Case> cases = {
      {0, 25, ExtendedKey(scan::Down), 0, false},  {0, 26, ExtendedKey(scan::Down), 1, false},
      {1, 26, ExtendedKey(scan::Down), 1, false},  {0, 26, OrdinaryKey(key::Enter), 1, false},
      {0, 26, OrdinaryKey(key::Space), 1, false},  {0, 26, ExtendedKey(scan::PageDown), 1, false},
      {0, 24, ExtendedKey(scan::PageDown), 0, false}, {0, 25, ExtendedKey(scan::End), 0, false},
      {0, 0, ExtendedKey(scan::Up), 0, false},     {3, 100, ExtendedKey(scan::Up), 2, false},
      {0, 100, ExtendedKey(scan::PageDown), 24, false}, {24, 100, ExtendedKey(scan::PageDown), 48, false},
      {72, 100, ExtendedKey(scan::PageDown), 75, false}, {75, 100, ExtendedKey(scan::PageUp), 51, false},
      {3, 100, ExtendedKey(scan::PageUp), 0, false},  {0, 100, ExtendedKey(scan::End), 75, false},
      {50, 100, ExtendedKey(scan::Home), 0, false},   {5, 100, OrdinaryKey(key::Backspace), 5, true},
      {5, 100, OrdinaryKey(key::Escape), 5, true},    {5, 100, ExtendedKey(scan::Left), 5, false},
      {5, 100, OrdinaryKey('x'), 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "top " << c.top << " count " << c.count << " key " << ::testing::PrintToString(c.key));
    ViewerStep step = ViewerKey(c.key, static_cast<std::int16_t>(c.top), static_cast<std::int16_t>(c.count));
    EXPECT_EQ(step.top_line, c.expected_top);
    EXPECT_EQ(step.leave, c.leave);
  }
}

// The right button leaves from the cells tried, the left one only from row 1, columns 1 and 2.
// Elsewhere the left button pages by 24 lines, up in rows 2 to 11 and down in rows 19 to 28,
// within the same limits as the keys; rows 12 to 18 do nothing. Button words 3 and 4 have no
// effect.
TEST(ViewerTest, MouseTable) {
  struct Case {
    std::uint16_t buttons;
    int row, column, top, count, expected_top;
    bool leave;
  };
  const std::vector<Case> cases = {
      {2, 15, 40, 5, 100, 5, true},    {2, 1, 1, 5, 100, 5, true},     {1, 1, 1, 5, 100, 5, true},
      {1, 1, 2, 5, 100, 5, true},      {3, 1, 1, 5, 100, 5, false},    {1, 1, 3, 5, 100, 5, false},
      {1, 2, 70, 30, 100, 6, false},   {1, 11, 80, 30, 100, 6, false}, {1, 12, 40, 30, 100, 30, false},
      {1, 18, 40, 30, 100, 30, false}, {1, 19, 1, 30, 100, 54, false}, {1, 28, 80, 70, 100, 75, false},
      {1, 28, 40, 0, 25, 0, false},    {4, 28, 40, 0, 100, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "buttons " << c.buttons << " at " << c.row << "," << c.column << " top " << c.top);
    ViewerStep step = ViewerMouse(c.buttons, static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(c.column),
                                  static_cast<std::int16_t>(c.top), static_cast<std::int16_t>(c.count));
    EXPECT_EQ(step.top_line, c.expected_top);
    EXPECT_EQ(step.leave, c.leave);
  }
}

class ViewerScreenTest : public ProgramTest {
 protected:
  void SetUp() override {
    pc.program.MenuColumn = 25;
    PutMenuLikeScreen();
  }
  // The result tells how the run ended: -1 when the viewer returned by itself, ExitLeft when the
  // script ran out while it was still waiting, ExitRunTimeError when it failed.
  int Show(const std::string& name) {
    return RunUntilEnd([&] { ShowArticle(pc.program, name); });
  }
};

TEST_F(ViewerScreenTest, WindowShowsLinesCutAndFilledTo76) {
  // The first line is four characters too long for the window, and the text after the 0x1A byte
  // must not appear, since that byte ends the article.
  issue.Write("A.TXT", CrLf({std::string(76, 'x') + "ABCD", "", "\tTab", "kurz"}) + "\x1aversteckt\r\n");
  pc.Script("x");
  EXPECT_EQ(Show("A.TXT"), ExitLeft);  // stopped while waiting
  const Machine& m = pc.machine;
  // The name stands at the right of the frame, in columns 74 to 78, with one dash and the corner
  // after it.
  EXPECT_EQ(RowText(m, 2, 1, 80), "+" + std::string(72, '-') + "A.TXT-+");
  EXPECT_EQ(AttributeAt(m, 2, 75), 31);
  EXPECT_EQ(RowText(m, 3, 3, 78), std::string(76, 'x'));
  // An empty line is still written as 76 spaces, unlike the rows past the end, whose cells stay 0.
  EXPECT_EQ(RowText(m, 4, 3, 78), std::string(76, ' '));
  // A tab is not expanded; its code takes a single cell.
  EXPECT_EQ(CharAt(m, 5, 3), 9);
  EXPECT_EQ(RowText(m, 6, 3, 78), "kurz" + std::string(72, ' '));
  EXPECT_EQ(CharAt(m, 7, 3), 0);  // after the last line: as the clearing left it
  EXPECT_EQ(AttributeAt(m, 7, 3), 30);
  // Columns 2 and 79 are a margin between frame and text that no line is written into.
  EXPECT_EQ(CharAt(m, 3, 2), 0);
  EXPECT_EQ(CharAt(m, 3, 79), 0);
  EXPECT_EQ(CharAt(m, 3, 80), 24);
  EXPECT_EQ(CharAt(m, 27, 80), 25);
  // RowText shows frame characters as plain + and -, so the corner is checked by its code.
  EXPECT_EQ(CharAt(m, 28, 1), 192);
  EXPECT_EQ(RowText(m, 1, 1, 3), "abc");  // row 1 is not touched
}

TEST_F(ViewerScreenTest, LeavingPutsEveryCellBack) {
  issue.Write("A.TXT", NumberedLines(100));
  auto before = pc.machine.video.ReadBlock();
  // Paging first makes sure that the screen is restored after a redraw too, not just after the
  // first drawing.
  pc.Script("PgDn Esc");
  EXPECT_EQ(Show("A.TXT"), -1);
  EXPECT_EQ(pc.machine.video.ReadBlock(), before);
  EXPECT_FALSE(pc.machine.dos.TextOpen());
}

TEST_F(ViewerScreenTest, KeyAndClickOfOnePollBothAct) {
  issue.Write("A.TXT", NumberedLines(100));
  MouseInit(pc.program);
  // Joined by +, key and click arrive in the same poll. Down moves the top line to 1, then the
  // click in row 20 pages down from there.
  pc.Script("Down+click:20,5 x");
  EXPECT_EQ(Show("A.TXT"), ExitLeft);
  EXPECT_EQ(RowText(pc.machine, 3, 3, 10), "Zeile 26");  // top line 1 + 24
}

TEST_F(ViewerScreenTest, LongArticlesHoldTwoThousandLines) {
  issue.Write("A.TXT", NumberedLines(2500));
  pc.Script("End x");
  EXPECT_EQ(Show("A.TXT"), ExitLeft);
  EXPECT_EQ(RowText(pc.machine, 27, 3, 12), "Zeile 2000");
  EXPECT_EQ(RowText(pc.machine, 3, 3, 12), "Zeile 1976");
}

// With the end byte first there are no lines at all, and neither Down nor End may move the top
// line or draw anything.
TEST_F(ViewerScreenTest, EmptyArticleShowsAnEmptyWindow) {
  issue.Write("A.TXT", "\x1a" "Zeile\r\n");
  pc.Script("Down End");
  EXPECT_EQ(Show("A.TXT"), ExitLeft);
  for (int row = 3; row <= 27; ++row) EXPECT_EQ(CharAt(pc.machine, row, 3), 0) << row;
}

// The dashes and the left corner get what the name leaves of 78 columns. A name of 78 leaves
// nothing, so it starts in column 1 in place of the corner.
TEST_F(ViewerScreenTest, LongFileNamesFollowTheCentringRule) {
  std::string name(78, 'N');
  issue.Write(name, "");
  pc.Script("x");
  EXPECT_EQ(Show(name), ExitLeft);
  EXPECT_EQ(RowText(pc.machine, 2, 1, 80), name + "-+");
}

TEST_F(ViewerScreenTest, ArticleRemovedSinceStartUpIsRunTimeError53) {
  auto before = pc.machine.video.ReadBlock();
  EXPECT_EQ(Show("WEG.TXT"), ExitRunTimeError);
  EXPECT_EQ(pc.machine.ConsoleTranscript(), "Error 53 at pgm-ctr: 2110\r\n");
  // The comparison starts at row 2. From there on no byte may differ, so the error has to come
  // before the window is drawn.
  for (int offset = RowBytes; offset < VideoBytes; ++offset) ASSERT_EQ(pc.machine.video.ReadByte(offset), before[offset]);
}

}  // namespace
}  // namespace magazin
