// The wait of the menu and the viewer: the order of its polls, and what ends it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "tests/program/program_test.h"
#include "program/mouse/mouse.h"

namespace magazin {
namespace {

// Writes each poll as K (key read) or M (function 3), with "-" after it when the pointer was
// hidden at that poll, and lets `act` change the world at the poll of its number (from 1).
class RecordingHost : public InputHost {
 public:
  explicit RecordingHost(std::function<void(Machine&, int)> act) : act_(std::move(act)) {}
  void Poll(Machine& machine, PollKind kind) override {
    log += kind == PollKind::Keyboard ? "K" : "M";
    if (!machine.mouse.PointerShown()) log += "-";
    act_(machine, ++polls_);
  }
  std::string log;

 private:
  std::function<void(Machine&, int)> act_;
  int polls_ = 0;
};

TEST(WaitForInputTest, PollsInTheOrderEveryHostRelies) {
  struct Case {
    const char* name;
    bool held_at_start;  // a button was down at the last report
    std::function<void(Machine&, int)> act;
    std::string log;
    KeyRead key;
    std::uint16_t buttons;
  };
  const Case cases[] = {
      // Released at the second wait-release poll, then two empty rounds; the round with the key
      // still polls the mouse.
      {"key after a release", true,
       [](Machine& m, int poll) {
         if (poll == 2) m.mouse.SetButtons(0);
         if (poll == 6) m.keyboard.Push(OrdinaryKey('x'));
       },
       "MMKMKMKM", OrdinaryKey('x'), 0},
      {"click", false,
       [](Machine& m, int poll) {
         if (poll == 3) m.mouse.SetButtons(LeftButton);
       },
       "KMKM", KeyRead(), LeftButton},
      {"key and click in one round", false,
       [](Machine& m, int poll) {
         if (poll == 1) m.keyboard.Push(OrdinaryKey(key::Enter));
         if (poll == 2) m.mouse.SetButtons(RightButton);
       },
       "KM", OrdinaryKey(key::Enter), RightButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory issue;
    TestPc pc(issue.Path());
    MouseInit(pc.program);
    if (c.held_at_start) {
      pc.machine.mouse.SetButtons(LeftButton);
      pc.program.LastButtons = LeftButton;
    }
    RecordingHost host(c.act);
    pc.machine.SetHost(&host);
    const WaitedInput input = WaitForInput(pc.program);
    EXPECT_EQ(host.log, c.log);
    EXPECT_EQ(input.key, c.key);
    EXPECT_EQ(input.buttons, c.buttons);
    EXPECT_FALSE(pc.machine.mouse.PointerShown());
  }
}

TEST(WaitForInputTest, WithoutADriverOnlyKeysAreRead) {
  TempDirectory issue;
  TestPc pc(issue.Path(), /*mouse=*/false);
  MouseInit(pc.program);
  RecordingHost host([](Machine& m, int poll) {
    if (poll == 3) m.keyboard.Push(OrdinaryKey(key::Escape));
  });
  pc.machine.SetHost(&host);
  const WaitedInput input = WaitForInput(pc.program);
  EXPECT_EQ(host.log, "K-K-K-");
  EXPECT_EQ(input.key, OrdinaryKey(key::Escape));
  EXPECT_EQ(input.buttons, 0);
}

TEST(WaitForInputTest, TheClickSetsTheCellOfItsPoll) {
  TempDirectory issue;
  TestPc pc(issue.Path());
  MouseInit(pc.program);
  RecordingHost host([](Machine& m, int poll) {
    if (poll == 2) {
      m.mouse.MoveTo(8 * 9, 8 * 4);
      m.mouse.SetButtons(LeftButton);
    }
  });
  pc.machine.SetHost(&host);
  const WaitedInput input = WaitForInput(pc.program);
  EXPECT_EQ(input.buttons, LeftButton);
  EXPECT_EQ(pc.program.MouseRow, 5);
  EXPECT_EQ(pc.program.MouseColumn, 10);
  EXPECT_EQ(pc.program.LastButtons, LeftButton);
}

}  // namespace
}  // namespace magazin
