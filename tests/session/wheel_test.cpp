// The wheel's keys, and the facts of the look they rest on, on real screens of the sample issue.
#include "session/wheel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "program/app/main_sequence.h"
#include "program/core/look.h"
#include "fake_machine.h"

namespace magazin {
namespace {

using testing::RunUntilEnd;
using testing::TempDirectory;
using testing::TestPc;

// The sample issue, and a copy of it without FILE_ID.DIZ, whose menu has no side panel: its
// list's frame stands in the middle of the screen.
class WheelTest : public ::testing::Test {
 protected:
  WheelTest() {
    for (const auto& entry : std::filesystem::directory_iterator(heft)) {
      if (entry.path().filename() != "FILE_ID.DIZ") std::filesystem::copy(entry.path(), no_panel.Path());
    }
  }
  const std::filesystem::path heft = MAGAZIN_EXAMPLES "/heft";
  TempDirectory no_panel;
};

TEST_F(WheelTest, KeysFollowTheScreenShown) {
  struct Case {
    bool side_panel;
    const char* events;
    bool viewer;
    int selected_row;  // in the menu
  };
  const std::vector<Case> cases = {
      {true, "", false, 3},
      {true, "Down Down", false, 5},
      {true, "Down Down Down", false, 7},  // over the separator
      {true, "Enter", true, 0},
      {true, "Enter End", true, 0},
      {true, "Enter Esc Down", false, 4},
      {false, "End", false, 14},
      {false, "Enter PgDn", true, 0},
      {false, "Enter Backspace", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.side_panel ? "side panel, " : "no side panel, ") + "after \"" + c.events + "\"");
    TestPc pc(c.side_panel ? heft : no_panel.Path());
    pc.Script(c.events);
    RunUntilEnd([&] { RunMainSequence(pc.program); });
    EXPECT_EQ(look::ShowsViewer(pc.machine.video), c.viewer);
    if (!c.viewer) {
      EXPECT_EQ(look::SelectedRow(pc.machine.video), c.selected_row);
    }

    const std::size_t notch = c.viewer ? WheelArticleLines : 1;
    EXPECT_EQ(WheelKeys(pc.machine, false), std::vector<KeyRead>(notch, ExtendedKey(scan::Up)));
    EXPECT_EQ(WheelKeys(pc.machine, true), std::vector<KeyRead>(notch, ExtendedKey(scan::Down)));
  }
}

}  // namespace
}  // namespace magazin
