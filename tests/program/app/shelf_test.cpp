// The shelf: keys and clicks on it, its lines, and its screen as drawn from the issues' files.
#include "program/app/shelf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "program/core/look.h"
#include "tests/program/program_test.h"

namespace magazin {
namespace {

const char* ActionName(ShelfAction action) {
  return action == ShelfAction::Open ? "open" : action == ShelfAction::Leave ? "leave" : "stay";
}

struct StepCase {
  int count, selected, first;
  int expected_selected, expected_first;
  ShelfAction action;
};

void ExpectStep(const ShelfStep& step, const StepCase& c) {
  EXPECT_EQ(step.place.selected, c.expected_selected);
  EXPECT_EQ(step.place.first_visible, c.expected_first);
  EXPECT_STREQ(ActionName(step.action), ActionName(c.action));
}

TEST(ShelfProgramTest, KeyTable) {
  const struct {
    KeyRead key;
    StepCase step;
  } cases[] = {
      {ExtendedKey(scan::Down), {3, 1, 0, 2, 0, ShelfAction::Stay}},
      {ExtendedKey(scan::Right), {3, 1, 0, 2, 0, ShelfAction::Stay}},
      {ExtendedKey(scan::Down), {3, 3, 0, 3, 0, ShelfAction::Stay}},      // the last stays
      {ExtendedKey(scan::Down), {40, 25, 0, 26, 1, ShelfAction::Stay}},   // the window follows
      {ExtendedKey(scan::Up), {40, 5, 4, 4, 3, ShelfAction::Stay}},
      {ExtendedKey(scan::Left), {40, 5, 4, 4, 3, ShelfAction::Stay}},
      {ExtendedKey(scan::Up), {3, 1, 0, 1, 0, ShelfAction::Stay}},
      {ExtendedKey(scan::End), {40, 7, 3, 40, 15, ShelfAction::Stay}},
      {ExtendedKey(scan::End), {3, 1, 0, 3, 0, ShelfAction::Stay}},
      {ExtendedKey(scan::Home), {40, 40, 15, 1, 0, ShelfAction::Stay}},
      {ExtendedKey(scan::PageDown), {40, 3, 0, 3, 0, ShelfAction::Stay}},  // the menu's keys only
      {OrdinaryKey('q'), {3, 2, 0, 2, 0, ShelfAction::Stay}},
      {OrdinaryKey(key::Enter), {3, 2, 0, 2, 0, ShelfAction::Open}},
      {OrdinaryKey(key::Space), {3, 2, 0, 2, 0, ShelfAction::Open}},
      {OrdinaryKey(key::Escape), {3, 2, 0, 2, 0, ShelfAction::Leave}},
      {OrdinaryKey(key::Enter), {0, 1, 0, 1, 0, ShelfAction::Stay}},       // nothing to open
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.step.count << " issues, selected " << c.step.selected << " first "
                                      << c.step.first << " key " << static_cast<int>(c.key.back()));
    ExpectStep(ShelfKey(c.key, {c.step.selected, c.step.first}, c.step.count), c.step);
  }
}

TEST(ShelfProgramTest, MouseTable) {
  const struct {
    std::uint16_t buttons;
    int row, column;
    StepCase step;
  } cases[] = {
      {LeftButton, 4, 30, {10, 1, 0, 2, 0, ShelfAction::Open}},
      {RightButton, 4, 30, {10, 1, 0, 2, 0, ShelfAction::Stay}},         // the right button selects
      {LeftButton, 4, 30, {40, 1, 10, 12, 10, ShelfAction::Open}},       // in the window as it stands
      {LeftButton, 4, 24, {10, 1, 0, 1, 0, ShelfAction::Stay}},          // left of the entries
      {LeftButton, 20, 30, {10, 1, 0, 1, 0, ShelfAction::Stay}},         // below the last issue
      {LeftButton, 28, 1, {40, 5, 0, 16, 15, ShelfAction::Stay}},        // pages down
      {LeftButton, 2, 1, {40, 30, 15, 25, 0, ShelfAction::Stay}},        // pages up
      {RightButton, 28, 1, {40, 5, 0, 5, 0, ShelfAction::Stay}},
      {LeftButton, 28, 1, {10, 5, 0, 5, 0, ShelfAction::Stay}},          // 25 or fewer: no page down
      {LeftButton, 1, 1, {10, 5, 0, 5, 0, ShelfAction::Leave}},          // the close symbol
      {RightButton, 1, 2, {10, 5, 0, 5, 0, ShelfAction::Leave}},
      {LeftButton, 1, 5, {10, 5, 0, 5, 0, ShelfAction::Stay}},
      {0, 4, 30, {10, 1, 0, 1, 0, ShelfAction::Stay}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.step.count << " issues, selected " << c.step.selected << " first "
                                      << c.step.first << " buttons " << c.buttons << " at " << c.row << ","
                                      << c.column);
    ExpectStep(ShelfMouse(c.buttons, c.row, c.column, 25, {c.step.selected, c.step.first}, c.step.count), c.step);
  }
}

TEST(ShelfProgramTest, EntriesAndNames) {
  const struct {
    const char* title;
    const char* folder;
    std::size_t width;
    const char* entry;
  } entries[] = {
      {"Heft zwei", "HEFT2", 6, "Heft zwei                 HEFT2 "},
      {"Sektorbote 10/94 - Das Diskmagazin", "HEFT10", 6, "Sektorbote 10/94 - Das Di HEFT10"},
      {"", "HEFT3", 5, "                           HEFT3"},
      {"Kurz", "EIN_SEHR_LANGER_ORDNERNAME", 26, "Kurz            EIN_SEHR_LANGER_"},  // at most half
  };
  for (const auto& c : entries) EXPECT_EQ(ShelfEntry(c.title, c.folder, c.width), c.entry) << c.folder;
  EXPECT_EQ(ShelfEntry("Sektorbote 10/94 - Das Diskmagazin", "HEFT10", 6, 43),
            "Sektorbote 10/94 - Das Diskmagazin   HEFT10");
  EXPECT_FALSE(ShelfEntryCuts("Sektorbote 10/94 - Das Diskmagazin", "HEFT10", 6, 41));
  EXPECT_TRUE(ShelfEntryCuts("Sektorbote 10/94 - Das Diskmagazin", "HEFT10", 6, 40));
  EXPECT_TRUE(ShelfEntryCuts("Kurz", "EIN_SEHR_LANGER_ORDNERNAME", 26, 40));

  const struct {
    const char* title;
    std::size_t width;
    std::vector<std::string> lines;
  } wrapped[] = {
      {"Sektorbote 2/94 - Das Diskmagazin für Tüftler", 40, {"Sektorbote 2/94 - Das Diskmagazin für", "Tüftler"}},
      {"Heft", 40, {"Heft"}},
      {"", 40, {}},
      {"Ab CDEFGHIJ", 4, {"Ab", "CDEF", "GHIJ"}},        // after a blank half way in
      {"A BCDEFGHIJ", 4, {"A BC", "DEFG", "HIJ"}},       // not after one too near the start
      {"ABCDEFGHIJKLMN", 4, {"ABCD", "EFGH", "IJKL"}},  // three lines at most, the last cut
  };
  for (const auto& c : wrapped) EXPECT_EQ(WrapTitle(c.title, c.width, 3), c.lines) << c.title;

  const struct {
    const char* host;
    const char* screen;
  } names[] = {
      {"HEFT2", "HEFT2"},
      {"Heft_M\xC3\xA4rz", "Heft_M\x84rz"},  // UTF-8 as code page 437
      {"Heft_\xE2\x82\xAC", "Heft_?"},        // a character code page 437 lacks
      {"Heft_M\x84rz", "Heft_M\x84rz"},       // no UTF-8: the bytes as they are
      {"\xC3", "\xC3"},                       // a sequence cut off
      {"\xC0\xAF", "\xC0\xAF"},               // an overlong form is no character
  };
  for (const auto& c : names) EXPECT_EQ(ScreenName(c.host), c.screen) << c.host;
}

// A shelf of three issue folders: HEFT2 and HEFT10 with a FILE_ID.DIZ, HEFT3 with a contents
// file of blank lines and none.
class ShelfScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelf_.Write("HEFT2/MAGAZIN.INI", CrLf({"", "  Heft zwei  ", "A.TXT Eins"}));
    shelf_.Write("HEFT2/FILE_ID.DIZ", CrLf({"Zweites Heft"}));
    shelf_.Write("HEFT3/MAGAZIN.INI", CrLf({"", ""}));
    shelf_.Write("HEFT10/MAGAZIN.INI", CrLf({"Heft zehn", "A.TXT Eins"}));
    shelf_.Write("HEFT10/FILE_ID.DIZ", CrLf({"Zehntes Heft", "zweite Zeile"}));
  }
  Shelf Regal() const { return Shelf{"Regal", {"HEFT2", "HEFT3", "HEFT10"}, {}}; }

  TempDirectory shelf_;
};

TEST_F(ShelfScreenTest, ListsTheIssuesWithTheSelectedOnesFileIdBeside) {
  const struct {
    const char* input;
    int selected_row;
    const char* panel_row_3;
    const char* panel_row_4;
  } cases[] = {
      {"", 3, "Zweites Heft", ""},
      {"Down", 4, "", ""},  // an issue without one leaves the panel empty
      {"Down Down", 5, "Zehntes Heft", "zweite Zeile"},
      {"Down Down Up Up", 3, "Zweites Heft", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TestPc pc(shelf_.Path());
    pc.Script(c.input);
    Shelf shelf = Regal();
    EXPECT_EQ(RunUntilEnd([&] { RunShelf(pc.program, shelf); }), ExitLeft);
    const Machine& m = pc.machine;
    EXPECT_EQ(RowText(m, 1, 4, 20), "Regal - 3 Hefte  ");
    EXPECT_EQ(AttributeAt(m, 1, 40), look::TitleBarAttribute);
    EXPECT_EQ(RowText(m, 3, 3, 34), "Heft zwei                 HEFT2 ");
    EXPECT_EQ(RowText(m, 4, 3, 34), "                          HEFT3 ");
    EXPECT_EQ(RowText(m, 5, 3, 34), "Heft zehn                 HEFT10");
    EXPECT_EQ(RowText(m, 6, 3, 34), std::string(32, ' '));
    EXPECT_EQ(look::SelectedRow(m.video), c.selected_row);
    EXPECT_EQ(RowText(m, 3, 39, 78), (c.panel_row_3 + std::string(40, ' ')).substr(0, 40));
    EXPECT_EQ(RowText(m, 4, 39, 78), (c.panel_row_4 + std::string(40, ' ')).substr(0, 40));
    EXPECT_EQ(RowText(m, 2, 37, 37), "+");  // the panel's frame
  }
}

TEST_F(ShelfScreenTest, OpensTheSelectedIssueAndLeavesWithItsTitleLine) {
  TestPc pc(shelf_.Path());
  pc.Script("Down Down Enter");
  Shelf shelf = Regal();
  std::size_t chosen = 99;
  EXPECT_EQ(RunUntilEnd([&] { chosen = RunShelf(pc.program, shelf); }), -1);
  EXPECT_EQ(chosen, 2u);
  EXPECT_EQ(shelf.place, (ShelfPlace{3, 0}));

  // Started again where it was left; an issue with a blank contents file opens as any other.
  TestPc again(shelf_.Path());
  again.Script("Up click:4,10");
  EXPECT_EQ(RunUntilEnd([&] { chosen = RunShelf(again.program, shelf); }), -1);
  EXPECT_EQ(chosen, 1u);

  TestPc leaving(shelf_.Path());
  leaving.Script("Esc");
  EXPECT_EQ(RunUntilEnd([&] { RunShelf(leaving.program, shelf); }), ExitLeft);
  EXPECT_EQ(leaving.machine.ConsoleTranscript(), "Regal - 3 Hefte\r\n");
  EXPECT_EQ(leaving.machine.bios.Rows(), 25);
}

TEST(ShelfProgramNameTest, EachIssuesContentsFileIsChosenByTheProgramsName) {
  TempDirectory shelf_directory;
  shelf_directory.Write("A/HEFT12.INI", CrLf({"Heft zw\x94lf", "X.TXT X"}));
  shelf_directory.Write("A/MAGAZIN.INI", CrLf({"Falsches Heft", "X.TXT X"}));
  shelf_directory.Write("B/MAGAZIN.INI", CrLf({"Heft B", "X.TXT X"}));
  TestPc pc(shelf_directory.Path(), true, "C:\\SAMMLUNG\\HEFT12.EXE");
  Shelf shelf{"Sammlung", {"A", "B"}, {}};
  EXPECT_EQ(RunUntilEnd([&] { RunShelf(pc.program, shelf); }), ExitLeft);
  // No FILE_ID.DIZ anywhere: the list stands alone across the screen.
  EXPECT_EQ(RowText(pc.machine, 3, 3, 15), "Heft zw.lf  A");
  EXPECT_EQ(RowText(pc.machine, 4, 3, 15), "Heft B      B");
}

// A shelf without FILE_ID.DIZ: HEFT2 changed last, HEFT10 first, X with no contents file.
class ShelfSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(shelf_.Write("HEFT2/MAGAZIN.INI", CrLf({"Heft zwei", "A.TXT Eins"})),
                                     now - std::chrono::hours(24));
    std::filesystem::last_write_time(shelf_.Write("HEFT10/MAGAZIN.INI", CrLf({"Heft zehn", "A.TXT Eins"})),
                                     now - std::chrono::hours(48));
    shelf_.Write("X/LIESMICH.TXT", "");
  }
  TempDirectory shelf_;
};

TEST_F(ShelfSortTest, SortsByNameOrByDateKeepingTheSelectedIssue) {
  const std::string two = "Heft zwei  HEFT2 ", ten = "Heft zehn  HEFT10", x = "           X     ";
  const struct {
    const char* input;
    std::vector<std::string> rows;  // 3 to 5, columns 3 to 19
    int selected_row;
    const char* note;  // in the bottom edge of the frame
  } cases[] = {
      {"", {two, x, ten}, 3, "nach Name (S)"},
      {"s", {ten, two, x}, 4, "nach Datum (S)"},
      {"Down s", {ten, two, x}, 5, "nach Datum (S)"},  // the date unknown last
      {"Down s S", {two, x, ten}, 4, "nach Name (S)"},
      {"s ?+click:3,3 x", {ten, two, x}, 4, "nach Datum (S)"},  // the help comes and goes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    TestPc pc(shelf_.Path());
    pc.Script(c.input);
    Shelf shelf{"Regal", {"HEFT2", "X", "HEFT10"}, {}};
    EXPECT_EQ(RunUntilEnd([&] { RunShelf(pc.program, shelf); }), ExitLeft);
    const Machine& m = pc.machine;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RowText(m, 3 + i, 3, 19), c.rows[static_cast<std::size_t>(i)]);
    EXPECT_EQ(look::SelectedRow(m.video), c.selected_row);
    EXPECT_EQ(RowText(m, 28, 4, 4 + static_cast<int>(std::string(c.note).size()) - 1), c.note);
    // Alone across the screen, the list's frame is still no viewer's.
    EXPECT_EQ(RowText(m, 2, 1, 1) + RowText(m, 2, 80, 80), "++");
    EXPECT_FALSE(look::ShowsViewer(m.video));
  }

  // The order and the place are kept while an issue is read, and the issue opened is the one shown.
  TestPc pc(shelf_.Path());
  pc.Script("s Enter");
  Shelf shelf{"Regal", {"HEFT2", "X", "HEFT10"}, {}};
  std::size_t chosen = 99;
  EXPECT_EQ(RunUntilEnd([&] { chosen = RunShelf(pc.program, shelf); }), -1);
  EXPECT_EQ(chosen, 0u);  // HEFT2, selected before and after sorting
  EXPECT_EQ(shelf.place, (ShelfPlace{2, 0}));
  TestPc again(shelf_.Path());
  EXPECT_EQ(RunUntilEnd([&] { RunShelf(again.program, shelf); }), ExitLeft);
  EXPECT_EQ(RowText(again.machine, 3, 3, 19), ten);
}

}  // namespace
}  // namespace magazin
