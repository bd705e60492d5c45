// The mouse layer over INT 33h: set-up, cells from driver units, waiting for a release.
#include "program/mouse/mouse.h"

#include <gtest/gtest.h>

#include "tests/program/program_test.h"

namespace magazin {
namespace {

TEST(MouseTest, InitPreparesTheDriverForTheTallScreen) {
  TempDirectory issue;
  TestPc pc(issue.Path());
  MouseInit(pc.program);
  const MouseDriver& driver = pc.machine.mouse;
  EXPECT_EQ(pc.program.MousePresent, -1);
  EXPECT_EQ(driver.MaxX(), 632);
  EXPECT_EQ(driver.MaxY(), 216);
  EXPECT_EQ(driver.ScreenMask(), 0x7000);
  EXPECT_EQ(driver.PointerMask(), 0x0D17);
  EXPECT_EQ(driver.X(), 7);
  EXPECT_EQ(driver.Y(), 20);
  EXPECT_FALSE(driver.PointerShown());
  MouseShow(pc.program);
  EXPECT_TRUE(driver.PointerShown());
  MouseHide(pc.program);
  EXPECT_FALSE(driver.PointerShown());
}

TEST(MouseTest, StateGivesTheCellUnderThePointer) {
  struct Case {
    int x, y, row, column;
  };
  TempDirectory issue;
  TestPc pc(issue.Path());
  pc.machine.SetHost(nullptr);
  MouseInit(pc.program);
  for (Case c : {Case{632, 216, 28, 80}, Case{0, 0, 1, 1}, Case{7, 20, 3, 1}, Case{700, 300, 28, 80}}) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y);
    pc.machine.mouse.MoveTo(c.x, c.y);
    pc.machine.mouse.SetButtons(3);
    EXPECT_EQ(MouseState(pc.program), 3);
    EXPECT_EQ(pc.program.MouseRow, c.row);
    EXPECT_EQ(pc.program.MouseColumn, c.column);
  }
}

TEST(MouseTest, WithoutADriverNothingHappens) {
  TempDirectory issue;
  TestPc pc(issue.Path(), /*mouse=*/false);
  // Counts the polls: without a driver, function 3 reaches no host.
  struct CountingHost : InputHost {
    void Poll(Machine&, PollKind kind) override { mouse_polls += kind == PollKind::Mouse ? 1 : 0; }
    int mouse_polls = 0;
  } counter;
  pc.machine.SetHost(&counter);
  MouseInit(pc.program);
  pc.program.MouseRow = 5;
  EXPECT_EQ(pc.program.MousePresent, 0);
  MouseShow(pc.program);
  EXPECT_EQ(MouseState(pc.program), 0);
  MouseWaitRelease(pc.program);
  EXPECT_EQ(pc.program.MouseRow, 5);
  EXPECT_EQ(pc.program.MouseColumn, 0);
  EXPECT_EQ(counter.mouse_polls, 0);
}

// Holds the buttons down for a number of polls, then lets them go.
class ReleasingHost : public InputHost {
 public:
  explicit ReleasingHost(int held_polls) : held_polls_(held_polls) {}
  void Poll(Machine& machine, PollKind) override {
    ++polls;
    if (polls > held_polls_) machine.mouse.SetButtons(0);
  }
  int polls = 0;

 private:
  int held_polls_;
};

TEST(MouseTest, WaitReleaseAsksTheDriverOnlyWhileAButtonWasDown) {
  TempDirectory issue;
  TestPc pc(issue.Path());
  MouseInit(pc.program);
  ReleasingHost host(3);
  pc.machine.SetHost(&host);
  MouseWaitRelease(pc.program);  // the last report had no button down
  EXPECT_EQ(host.polls, 0);
  pc.machine.mouse.SetButtons(1);
  EXPECT_EQ(MouseState(pc.program), 1);
  MouseWaitRelease(pc.program);
  EXPECT_EQ(host.polls, 4);  // the state poll, two more still held, the releasing one
  EXPECT_EQ(pc.program.LastButtons, 0);
}

}  // namespace
}  // namespace magazin
