// When the terminal host hands over keys and mouse states, and when its polls may sleep.
#include "host/terminal/poll_pacer.h"

#include <gtest/gtest.h>

namespace magazin {
namespace {

constexpr DriverReport At(int x, int y, std::uint16_t buttons = 0) { return {x, y, buttons}; }

// One poll as the host makes it, the terminal's input already in: what it handed over, and
// whether it would have slept. The keyboard buffer is the program's: a key read pops from it.
struct PollResult {
  std::vector<KeyRead> keys;
  std::optional<DriverReport> mouse;
  bool waits = false;
};

struct WaitLoop {
  PollPacer pacer{true};
  Keyboard keyboard;

  PollResult Poll(PollKind kind) {
    PollPacer::Handover handover = pacer.Take(kind);
    for (const KeyRead& key : handover.keys) keyboard.Push(key);
    PollResult result{handover.keys, handover.mouse, pacer.MayWait(kind, keyboard.Empty())};
    pacer.Leave(kind, keyboard.Empty());
    return result;
  }
  // The key read of a wait loop: the poll, then the key it takes.
  PollResult ReadKey() {
    PollResult result = Poll(PollKind::Keyboard);
    keyboard.Pop();
    return result;
  }
};

const KeyRead Down = ExtendedKey(scan::Down);
const KeyRead Enter = OrdinaryKey(13);

TEST(TerminalPollPacerTest, ClickInOneReadIsReportedPressedThenReleased) {
  WaitLoop program;
  program.pacer.AddMouse(At(8, 16, LeftButton));
  program.pacer.AddMouse(At(8, 16, 0));
  // The key read of the program's wait loop: a state is waiting, so no sleep.
  PollResult key_read = program.ReadKey();
  EXPECT_FALSE(key_read.mouse);
  EXPECT_FALSE(key_read.waits);
  // Function 3 reports the press, and only the press.
  PollResult press = program.Poll(PollKind::Mouse);
  EXPECT_EQ(press.mouse, At(8, 16, LeftButton));
  EXPECT_FALSE(press.waits);
  // The program acts on it and waits for the release: the next poll of function 3 gets it.
  PollResult release = program.Poll(PollKind::Mouse);
  EXPECT_EQ(release.mouse, At(8, 16, 0));
  EXPECT_FALSE(release.waits);
  // Everything seen: now the wait loop sleeps, in either poll.
  EXPECT_TRUE(program.ReadKey().waits);
  EXPECT_TRUE(program.Poll(PollKind::Mouse).waits);
}

TEST(TerminalPollPacerTest, MovesMergeButButtonChangesAreEachReported) {
  WaitLoop program;
  for (int x = 0; x < 5; ++x) program.pacer.AddMouse(At(8 * x, 0));
  program.pacer.AddMouse(At(40, 8, LeftButton));
  program.pacer.AddMouse(At(48, 8, LeftButton));
  program.pacer.AddMouse(At(56, 8, LeftButton));
  program.pacer.AddMouse(At(56, 8, 0));
  program.pacer.AddMouse(At(56, 8, RightButton));
  program.pacer.AddMouse(At(56, 8, 0));
  std::vector<DriverReport> handed;
  for (int poll = 0; poll < 10; ++poll) {
    if (auto state = program.Poll(PollKind::Mouse).mouse) handed.push_back(*state);
  }
  EXPECT_EQ(handed, (std::vector<DriverReport>{At(32, 0), At(40, 8, LeftButton), At(56, 8, LeftButton), At(56, 8, 0),
                                             At(56, 8, RightButton), At(56, 8, 0)}));
}

TEST(TerminalPollPacerTest, MovesAfterAHandedPressMergeAmongThemselves) {
  WaitLoop program;
  program.pacer.AddMouse(At(0, 0, LeftButton));
  EXPECT_EQ(program.Poll(PollKind::Mouse).mouse, At(0, 0, LeftButton));
  // A drag while the program waits for the release: only where it ended matters.
  program.pacer.AddMouse(At(8, 0, LeftButton));
  program.pacer.AddMouse(At(16, 0, LeftButton));
  EXPECT_EQ(program.pacer.Queued(), 1u);
  EXPECT_EQ(program.Poll(PollKind::Mouse).mouse, At(16, 0, LeftButton));
}

TEST(TerminalPollPacerTest, KeysAndClicksReachTheProgramInTheirOrder) {
  // A key, then a click, in one read: the wait that takes the key does not get the click too.
  WaitLoop key_first;
  key_first.pacer.AddKey(Enter);
  key_first.pacer.AddMouse(At(8, 8, LeftButton));
  key_first.pacer.AddMouse(At(8, 8, 0));
  EXPECT_EQ(key_first.ReadKey().keys, std::vector<KeyRead>{Enter});
  PollResult same_wait = key_first.Poll(PollKind::Mouse);
  EXPECT_FALSE(same_wait.mouse);
  EXPECT_FALSE(same_wait.waits);
  EXPECT_FALSE(key_first.ReadKey().waits);
  EXPECT_EQ(key_first.Poll(PollKind::Mouse).mouse, At(8, 8, LeftButton));

  // A click, then a key: the key comes into the buffer once the click has been handed over.
  WaitLoop click_first;
  click_first.pacer.AddMouse(At(8, 8, LeftButton));
  click_first.pacer.AddMouse(At(8, 8, 0));
  click_first.pacer.AddKey(Down);
  EXPECT_TRUE(click_first.ReadKey().keys.empty());
  EXPECT_EQ(click_first.Poll(PollKind::Mouse).mouse, At(8, 8, LeftButton));
  PollResult release = click_first.Poll(PollKind::Mouse);  // the wait for the release
  EXPECT_EQ(release.mouse, At(8, 8, 0));
  EXPECT_EQ(release.keys, std::vector<KeyRead>{Down});
  EXPECT_FALSE(click_first.keyboard.Empty());
}

TEST(TerminalPollPacerTest, KeyTakenKeepsTheNextMousePollAwake) {
  WaitLoop program;
  program.pacer.AddKey(Down);
  // The key read takes the key: the poll of function 3 right after must return, so that the
  // program gets to act on it.
  PollResult key_read = program.Poll(PollKind::Keyboard);
  EXPECT_FALSE(key_read.waits);
  program.keyboard.Pop();
  EXPECT_FALSE(program.Poll(PollKind::Mouse).waits);
  EXPECT_TRUE(program.ReadKey().waits);
  EXPECT_TRUE(program.Poll(PollKind::Mouse).waits);
}

TEST(TerminalPollPacerTest, HeldButtonDoesNotSpinTheWaitForItsRelease) {
  WaitLoop program;
  program.pacer.AddMouse(At(0, 0, LeftButton));
  program.pacer.AddKey(Down);
  EXPECT_FALSE(program.Poll(PollKind::Mouse).waits);
  // The program polls function 3 until the button is let go; with nothing new it sleeps, even
  // with a key in the buffer for later.
  EXPECT_FALSE(program.keyboard.Empty());
  EXPECT_TRUE(program.Poll(PollKind::Mouse).waits);
  EXPECT_TRUE(program.Poll(PollKind::Mouse).waits);
}

TEST(TerminalPollPacerTest, WithoutMouseOnlyTheKeyboardCounts) {
  WaitLoop program;
  program.pacer = PollPacer(false);
  program.pacer.AddMouse(At(0, 0, LeftButton));
  program.pacer.AddKey(Down);
  EXPECT_EQ(program.Poll(PollKind::Keyboard).keys, std::vector<KeyRead>{Down});
  program.keyboard.Pop();
  EXPECT_TRUE(program.Poll(PollKind::Keyboard).waits);
}

TEST(TerminalPollPacerTest, KeyReadsWithoutMousePollsStillSleep) {
  WaitLoop program;
  program.pacer.AddMouse(At(0, 0, LeftButton));
  program.pacer.AddKey(Down);
  EXPECT_FALSE(program.ReadKey().waits);
  // A second key read with no poll of function 3 between: nobody reads the driver, and the
  // keys behind its states are not held up.
  PollResult second = program.Poll(PollKind::Keyboard);
  EXPECT_EQ(second.mouse, At(0, 0, LeftButton));
  EXPECT_EQ(second.keys, std::vector<KeyRead>{Down});
  program.keyboard.Pop();
  EXPECT_TRUE(program.Poll(PollKind::Keyboard).waits);
}

}  // namespace
}  // namespace magazin
