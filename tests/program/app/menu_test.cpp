// The menu: keys and clicks moving the selection and the window, and the list as drawn.
#include <gtest/gtest.h>

#include "program/app/main_sequence.h"
#include "program/app/menu_actions.h"
#include "program/core/look.h"
#include "tests/program/program_test.h"

namespace magazin {
namespace {

// An entry table written as one letter a slot: 'a' an article, 'm' an article whose file is
// missing, '-' a separator.
void FillTable(Program& program, const std::string& slots) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    int k = static_cast<int>(i) + 1;
    if (slots[i] == '-') {
      program.EntryTitles[k] = "-";
      continue;
    }
    program.EntryTitles[k] = std::string(32, 'x');
    program.EntryFiles[k] = slots[i] == 'a' ? "A.TXT" : "";
    program.EntryCount = static_cast<std::int16_t>(k);
  }
  program.MenuColumn = 25;
  program.SelectedEntry = 1;
}

struct KeyCase {
  std::string slots;
  int selected, first;
  KeyRead key;
  int expected_selected, expected_first;
};

std::string KeyName(const KeyRead& key) {
  return key.size() == 2 ? "ext " + std::to_string(static_cast<unsigned char>(key[1]))
                         : "key " + std::to_string(static_cast<unsigned char>(key[0]));
}

TEST(MenuTest, KeyTable) {
  const std::string forty(40, 'a');
  const std::vector<KeyCase> cases = {
      {forty, 1, 0, ExtendedKey(scan::Up), 1, 0},
      {forty, 40, 15, ExtendedKey(scan::Down), 40, 15},
      {forty, 25, 0, ExtendedKey(scan::Down), 26, 1},
      {forty, 25, 0, ExtendedKey(scan::Right), 26, 1},
      {forty, 5, 4, ExtendedKey(scan::Up), 4, 3},
      {forty, 5, 4, ExtendedKey(scan::Left), 4, 3},
      {forty, 7, 3, ExtendedKey(scan::End), 40, 15},
      {forty, 40, 15, ExtendedKey(scan::Home), 1, 0},
      {"aa-a", 4, 0, ExtendedKey(scan::Up), 2, 0},
      {"aa-a", 2, 0, ExtendedKey(scan::Down), 4, 0},
      {"a--a", 1, 0, ExtendedKey(scan::Down), 3, 0},  // one separator skipped only
      {"-aa", 2, 0, ExtendedKey(scan::Up), 2, 0},     // nothing above the separator in slot 1
      {"-a", 2, 0, ExtendedKey(scan::Home), 1, 0},
      {"---", 1, 0, ExtendedKey(scan::End), 1, 0},   // no article entry at all
      {"---", 1, 0, ExtendedKey(scan::Down), 1, 0},
      {forty, 3, 0, ExtendedKey(scan::PageDown), 3, 0},
      {forty, 3, 0, ExtendedKey(scan::PageUp), 3, 0},
      {forty, 3, 0, ExtendedKey(scan::F1), 3, 0},
      {forty, 3, 0, OrdinaryKey('q'), 3, 0},
      {"am", 2, 0, OrdinaryKey(key::Enter), 2, 0},  // a missing file does not open
      {"a-", 2, 0, OrdinaryKey(key::Space), 2, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.slots << " selected " << c.selected << " first " << c.first << " "
                                      << KeyName(c.key));
    TempDirectory issue;
    TestPc pc(issue.Path());
    FillTable(pc.program, c.slots);
    pc.program.SelectedEntry = static_cast<std::int16_t>(c.selected);
    pc.program.FirstVisible = static_cast<std::int16_t>(c.first);
    EXPECT_EQ(RunUntilEnd([&] { MenuKey(pc.program, c.key); }), -1);
    EXPECT_EQ(pc.program.SelectedEntry, c.expected_selected);
    EXPECT_EQ(pc.program.FirstVisible, c.expected_first);
  }
}

struct MouseCase {
  std::string slots;
  int selected, first;
  std::uint16_t buttons;
  int row, column;
  int expected_selected, expected_first;
};

TEST(MenuTest, MouseTable) {
  const std::string forty(40, 'a');
  const std::string ten(10, 'a');
  const std::vector<MouseCase> cases = {
      {forty, 1, 0, 1, 2, 40, 1, 0},     // page up at the top changes nothing
      {forty, 30, 15, 1, 2, 10, 25, 0},  // page up from row 2, selection onto the last row
      {forty, 20, 15, 1, 3, 58, 20, 0},  // the upper scroll arrow pages up too
      {forty, 10, 15, 1, 3, 58, 10, 0},  // still inside the new window
      {forty, 5, 0, 1, 28, 1, 16, 15},   // page down, selection onto the first row
      {forty, 1, 0, 1, 27, 58, 16, 15},  // the lower scroll arrow
      {forty, 5, 0, 2, 28, 1, 5, 0},     // page areas take the left button alone
      {ten, 5, 0, 1, 28, 1, 5, 0},       // 25 entries or fewer: no page down
      {ten, 1, 0, 2, 7, 30, 5, 0},       // right click selects
      {ten, 1, 0, 3, 7, 30, 5, 0},       // both buttons select
      {"am", 1, 0, 1, 4, 30, 2, 0},      // a missing file is selected, not opened
      {"a-a", 1, 0, 1, 4, 30, 1, 0},     // a separator selects nothing
      {ten, 1, 0, 1, 20, 30, 1, 0},      // below the last slot: nothing
      {ten, 1, 0, 1, 15, 10, 1, 0},      // rows 12 to 18 outside the list: nothing
      {ten, 1, 0, 1, 1, 5, 1, 0},        // row 1 beside the close symbol: nothing
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.slots << " selected " << c.selected << " first " << c.first << " buttons "
                                      << c.buttons << " at " << c.row << "," << c.column);
    TempDirectory issue;
    TestPc pc(issue.Path());
    FillTable(pc.program, c.slots);
    pc.program.SelectedEntry = static_cast<std::int16_t>(c.selected);
    pc.program.FirstVisible = static_cast<std::int16_t>(c.first);
    pc.program.MouseRow = static_cast<std::int16_t>(c.row);
    pc.program.MouseColumn = static_cast<std::int16_t>(c.column);
    EXPECT_EQ(RunUntilEnd([&] { MenuMouse(pc.program, c.buttons); }), -1);
    EXPECT_EQ(pc.program.SelectedEntry, c.expected_selected);
    EXPECT_EQ(pc.program.FirstVisible, c.expected_first);
  }
}

TEST(MenuTest, EscAndTheCloseSymbolLeaveWithTheTitle) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    TempDirectory issue;
    TestPc pc(issue.Path());
    FillTable(pc.program, "aa");
    pc.program.IssueTitle = "Heft 4";
    pc.program.MouseRow = 1;
    pc.program.MouseColumn = static_cast<std::int16_t>(way == 2 ? 2 : 1);
    int status = RunUntilEnd([&] {
      if (way == 0) MenuKey(pc.program, OrdinaryKey(key::Escape));
      if (way > 0) MenuMouse(pc.program, way == 1 ? 3 : 1);
    });
    EXPECT_EQ(status, ExitLeft);
    EXPECT_EQ(pc.machine.ConsoleTranscript(), "Heft 4\r\n");
    EXPECT_EQ(pc.machine.bios.Rows(), 25);
    EXPECT_EQ(RowText(pc.machine, 1, 1, 8), "Heft 4  ");
    EXPECT_EQ(AttributeAt(pc.machine, 1, 1), 0x07);
    EXPECT_EQ(pc.machine.bios.CursorRow(), 1);
  }
}

TEST(MenuTest, ListIsDrawnWithItsColoursAndStopsAtTheFirstEmptySlot) {
  TempDirectory issue;
  std::vector<std::string> lines{"Heft", "A.TXT Eins", "FEHLT.TXT Fehlt", "-", "A.TXT Drei"};
  issue.Write("MAGAZIN.INI", CrLf(lines));
  issue.Write("A.TXT", "");
  TestPc pc(issue.Path());
  pc.Script("Down");
  EXPECT_EQ(RunUntilEnd([&] { RunMainSequence(pc.program); }), ExitLeft);
  const Machine& m = pc.machine;
  EXPECT_EQ(RowText(m, 3, 25, 28), "Eins");
  EXPECT_EQ(AttributeAt(m, 3, 25), 30);
  EXPECT_EQ(AttributeAt(m, 4, 25), 60);  // selected, file missing
  EXPECT_EQ(AttributeAt(m, 4, 56), 60);
  EXPECT_EQ(RowText(m, 5, 25, 56), std::string(32, '-'));
  EXPECT_EQ(AttributeAt(m, 5, 25), 30);
  EXPECT_EQ(AttributeAt(m, 6, 25), 30);
  EXPECT_EQ(RowText(m, 7, 24, 57), std::string(34, ' '));
  EXPECT_TRUE(m.mouse.PointerShown());  // the run stopped while the menu waited
}

}  // namespace
}  // namespace magazin

namespace magazin {
namespace {

// Where --weiter brings the menu back, and what it does with a place that no longer fits.
TEST(MenuResumeTest, GoesBackOnlyToAPlaceTheIssueStillHas) {
  const struct {
    ReadingPlace place;
    int selected_row;  // 0: the viewer is shown
    std::optional<int> top_line;
  } cases[] = {
      {{2, 0, std::nullopt}, 4, std::nullopt},
      {{5, 0, 7}, 0, 7},        // the Pascal course at line 8
      {{5, 0, 99999}, 0, 134},  // as far as End goes: 159 lines
      {{5, 0, -3}, 0, 0},
      {{6, 0, 10}, 8, std::nullopt},  // its article is missing: the menu, on it
      {{4, 0, std::nullopt}, 3, std::nullopt},   // a separator: from the start
      {{99, 0, std::nullopt}, 3, std::nullopt},  // beyond the last entry
      {{0, 0, std::nullopt}, 3, std::nullopt},
      {{2, 5, std::nullopt}, 3, std::nullopt},   // the list scrolled further than it goes
      {{2, -1, std::nullopt}, 3, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.place.selected_entry) + "," + std::to_string(c.place.first_visible) + "," +
                 std::to_string(c.place.top_line.value_or(-100)));
    TestPc pc(MAGAZIN_EXAMPLES "/heft");
    pc.program.Resume = c.place;
    RunUntilEnd([&] { RunMainSequence(pc.program); });
    EXPECT_EQ(look::ShowsViewer(pc.machine.video), c.selected_row == 0);
    if (c.selected_row != 0) {
      EXPECT_EQ(look::SelectedRow(pc.machine.video), c.selected_row);
    }
    EXPECT_EQ(pc.program.ArticleTopLine, c.top_line ? std::optional<std::int16_t>(*c.top_line) : std::nullopt);
  }
}

}  // namespace
}  // namespace magazin
