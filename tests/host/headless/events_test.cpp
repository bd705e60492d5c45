// The headless event list: what each token means, what is refused, and how the host hands the
// events to a program that polls the keyboard and then INT 33h function 3.
#include "host/headless/events.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fake_machine.h"
#include "host/headless/headless_host.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace magazin {
namespace {

using testing::RunUntilEnd;

// Checks the event language first as text and then in motion. The parser tests pass lists through
// Parsed, which fails the test on a refusal, or through Refusal, which returns the message. The
// host tests start a machine with a HeadlessHost, then alternate ReadKey, which takes the next
// event, with INT 33h function 3, which reports buttons and position. Several tests depend on that
// order, because a click is visible to one state poll only and a held press is let go during later
// polls.
std::vector<InputEvent> Parsed(const std::string& text) {
  auto result = ParseEvents(text);
  if (const std::string* message = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << "refused: " << *message;
    return {};
  }
  return std::get<std::vector<InputEvent>>(result);
}

// The message for a refused list, or "" if it was taken.
std::string Refusal(const std::string& text) {
  auto result = ParseEvents(text);
  const std::string* message = std::get_if<std::string>(&result);
  return message != nullptr ? *message : "";
}

std::optional<KeyRead> Key(int code) { return OrdinaryKey(static_cast<std::uint8_t>(code)); }
std::optional<KeyRead> Ext(int scan_code) { return ExtendedKey(static_cast<std::uint8_t>(scan_code)); }

// Each token is parsed alone and must give exactly one event. Position and buttons are compared
// only where a mouse action is expected, so the key rows can leave them at their defaults.
TEST(ParseEventsTest, Tokens) {
  struct Case {
    const char* token;
    std::optional<KeyRead> key;
    MouseAction mouse = MouseAction::None;
    int row = 0, column = 0;
    std::uint16_t buttons = 0;
  };
  // Names and prefixes are taken in either case, while single letters keep theirs. Umlauts arrive
  // as UTF-8 and become code page 437 codes, so "ä" is 132. Buttons are a bit mask: 1 left, 2
  // right, 4 middle, and 3 for left and right together. In "++click:1,1" the first plus is the key
  // and the second joins it to the click.
  const std::vector<Case> cases = {
      {"Up", Ext(72)},       {"Down", Ext(80)},     {"Left", Ext(75)},     {"Right", Ext(77)},
      {"Home", Ext(71)},     {"End", Ext(79)},      {"PgUp", Ext(73)},     {"PgDn", Ext(81)},
      {"Ins", Ext(82)},      {"Del", Ext(83)},      {"F1", Ext(59)},       {"F2", Ext(60)},
      {"F5", Ext(63)},       {"F9", Ext(67)},       {"F10", Ext(68)},      {"Enter", Key(13)},
      {"Space", Key(32)},    {"Esc", Key(27)},      {"Backspace", Key(8)}, {"Tab", Key(9)},
      {"UP", Ext(72)},       {"pgdn", Ext(81)},     {"eNtEr", Key(13)},    {"f10", Ext(68)},
      {"ESC", Key(27)},      {"a", Key('a')},       {"Q", Key('Q')},       {"5", Key('5')},
      {"+", Key('+')},       {"~", Key('~')},       {"!", Key('!')},       {"ä", Key(132)},
      {"Ä", Key(142)},       {"ß", Key(225)},       {"ü", Key(129)},       {"key:1", Key(1)},
      {"key:255", Key(255)}, {"KEY:65", Key('A')},  {"ext:0", Ext(0)},     {"ext:255", Ext(255)},
      {"Ext:72", Ext(72)},
      {"click:20,5", std::nullopt, MouseAction::Click, 20, 5, 1},
      {"CLICK:1,1", std::nullopt, MouseAction::Click, 1, 1, 1},
      {"click:28,80", std::nullopt, MouseAction::Click, 28, 80, 1},
      {"rclick:3,4", std::nullopt, MouseAction::Click, 3, 4, 2},
      {"mclick:3,4", std::nullopt, MouseAction::Click, 3, 4, 4},
      {"bclick:3,4", std::nullopt, MouseAction::Click, 3, 4, 3},
      {"move:7,9", std::nullopt, MouseAction::Move, 7, 9, 0},
      {"Down+click:20,5", Ext(80), MouseAction::Click, 20, 5, 1},
      {"++click:1,1", Key('+'), MouseAction::Click, 1, 1, 1},
      {"a+move:2,3", Key('a'), MouseAction::Move, 2, 3, 0},
      {"Esc+rclick:1,80", Key(27), MouseAction::Click, 1, 80, 2},
      {"key:13+bclick:2,2", Key(13), MouseAction::Click, 2, 2, 3},
      {"ä+click:4,4", Key(132), MouseAction::Click, 4, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    std::vector<InputEvent> events = Parsed(c.token);
    ASSERT_EQ(events.size(), 1u);
    const InputEvent& event = events[0];
    EXPECT_EQ(event.key, c.key);
    EXPECT_EQ(event.mouse, c.mouse);
    if (c.mouse != MouseAction::None) {
      EXPECT_EQ(event.row, c.row);
      EXPECT_EQ(event.column, c.column);
      EXPECT_EQ(event.buttons, c.buttons);
    }
    // The event keeps its token as it was typed, so "eNtEr" is not normalised here.
    EXPECT_EQ(event.token, c.token);
  }
}

// The number after the second colon is the button mask, so 5 holds left and middle together. A
// press may carry a key, and "RELEASE" shows that case does not matter here either.
TEST(ParseEventsTest, PressThenRelease) {
  std::vector<InputEvent> events = Parsed("press:3,10:5 release Down+press:1,2:1 RELEASE");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].mouse, MouseAction::Press);
  EXPECT_EQ(events[0].row, 3);
  EXPECT_EQ(events[0].column, 10);
  EXPECT_EQ(events[0].buttons, 5);
  EXPECT_FALSE(events[0].key);
  EXPECT_EQ(events[1].mouse, MouseAction::Release);
  EXPECT_EQ(events[2].mouse, MouseAction::Press);
  EXPECT_EQ(events[2].key, Ext(80));
  EXPECT_EQ(events[3].mouse, MouseAction::Release);
}

// A CR LF counts as blank space like the rest, and a list with no tokens is valid and empty, not
// refused.
TEST(ParseEventsTest, BlanksTabsAndNewlinesPartTokens) {
  std::vector<InputEvent> events = Parsed("  a\tDown\nclick:2,2\r\n\t b  ");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].key, Key('a'));
  EXPECT_EQ(events[1].key, Ext(80));
  EXPECT_EQ(events[2].mouse, MouseAction::Click);
  EXPECT_EQ(events[3].key, Key('b'));
  EXPECT_TRUE(Parsed("").empty());
  EXPECT_TRUE(Parsed(" \t\r\n ").empty());
}

TEST(ParseEventsTest, ABadTokenIsNamed) {
  // The edges are tried from outside: rows run from 1 to 28, columns from 1 to 80, masks from 1 to
  // 7, key codes from 1 to 255. Extended codes may be 0, so for them only -1, 256 and a non-number
  // appear. A key goes before the plus and a mouse action after it, and a release takes no key.
  const std::vector<std::string> tokens = {
      "Hoch",          "Runter",       "F11",         "F0",          "ab",          "€",
      "click:0,5",     "click:29,1",   "click:1,81",  "click:1,0",   "click:1",
      "click:,1",      "click:1,",     "click:1,1,1", "click:a,b",   "click:",      "click",
      "move:0,1",      "rclick:1,81",  "key:256",     "key:0",       "key:",        "key:-1",
      "key:1x",        "key:+5",       "ext:x",       "ext:256",     "ext:-1",      "press:1,1:0",
      "press:1,1:8",   "press:1,1",    "press:1,1:",  "press:0,1:1", "Down+",       "Down+release",
      "Down+Down",     "Hoch+click:1,1", "+click:1,1", "click:1,1+a", "release:1,1",
  };
  for (const std::string& token : tokens) {
    SCOPED_TRACE(token);
    // Valid tokens stand on both sides, so the message has to pick out the bad one rather than
    // quote the whole list.
    std::string message = Refusal("Enter " + token + " Esc");
    EXPECT_NE(message.find("\"" + token + "\""), std::string::npos) << message;
  }
  EXPECT_EQ(Refusal("Hoch"), "Unbekanntes Ereignis \"Hoch\" in --input.");
}

// A message quotes at most 40 characters of a token, and nothing in it acts on a terminal.
TEST(ParseEventsTest, ARefusedTokenIsQuotedSafely) {
  const std::string forty(40, 'x');
  std::string umlauts;
  for (int i = 0; i < 41; ++i) umlauts += "ä";
  struct Case {
    std::string text, quoted;
  };
  // Forty characters are quoted whole, and a forty-first turns the rest into "...". Each "ä" is
  // two bytes, so forty of them are the first 80 bytes. In the case with the euro sign, the escape
  // byte is character 41 and falls to the cut instead of being written as \x1B.
  const std::vector<Case> cases = {
      {forty, "\"" + forty + "\""},
      {forty + "y", "\"" + forty + "...\""},
      {umlauts, "\"" + umlauts.substr(0, 80) + "...\""},  // characters counted, not bytes
      {"a\x1b[2Jb", "\"a\\x1B[2Jb\""},
      {"\x7f", "\"\\x7F\""},
      {"\x07\x08", "\"\\x07\\x08\""},
      {"\xc2\x9b" "31m", "\"\\xC2\\x9B31m\""},  // CSI as a C1 control
      {"\xff\xc3", "\"\\xFF\\xC3\""},           // bytes that are no UTF-8
      {"€" + std::string(39, 'x') + "\x1b", "\"€" + std::string(39, 'x') + "...\""},
      {"Down \x1b]0;Titel\x07", "\"\\x1B]0;Titel\\x07\""},  // a terminal's title
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string message = Refusal(c.text);
    EXPECT_NE(message.find(c.quoted), std::string::npos) << message;
    // Finding the quoted form is not enough, as the raw escape byte could still stand elsewhere in
    // the message.
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
  }
}

// A release is valid only directly after a press, and a press must be followed directly by its
// release. When another event comes between, the message names the press, the missing release and
// the intruder; a press with a key is quoted with that key.
TEST(ParseEventsTest, ReleaseBelongsRightAfterAPress) {
  struct Case {
    const char* text;
    std::vector<const char*> named;  // what the message must quote
  };
  const std::vector<Case> cases = {
      {"release", {"release", "press"}},
      {"a release", {"release", "press"}},
      {"click:1,1 release", {"release", "press"}},
      {"press:1,1:1 release release", {"release", "press"}},
      {"press:1,1:1 a", {"press:1,1:1", "release", "a"}},
      {"press:1,1:1 click:2,2", {"press:1,1:1", "release", "click:2,2"}},
      {"Up+press:1,1:2 press:1,1:2", {"Up+press:1,1:2", "release"}},
      // A button still held when the list ends would never go up.
      {"press:1,1:1", {"press:1,1:1", "release"}},
      {"a press:1,1:1 release Up+press:2,2:4", {"Up+press:2,2:4", "release"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string message = Refusal(c.text);
    ASSERT_FALSE(message.empty());
    for (const char* named : c.named) {
      EXPECT_NE(message.find("\"" + std::string(named) + "\""), std::string::npos) << message;
    }
  }
}

// A machine driven the way the program polls: the key read, then function 3.
class HeadlessHostTest : public ::testing::Test {
 protected:
  void Start(const std::string& events, bool mouse = true) { Start(Parsed(events), mouse); }
  // Takes ready-made events too, so that a test can give the host a list the parser would refuse.
  void Start(std::vector<InputEvent> events, bool mouse = true) {
    MachineConfig config;
    config.mouse_installed = mouse;
    machine_ = std::make_unique<Machine>(std::move(config));
    host_ = std::make_unique<HeadlessHost>(std::move(events));
    machine_->SetHost(host_.get());
    // As the program's mouse set-up leaves the driver: the 80 x 28 cells.
    Call(0x00);
    // Function 7 sets the horizontal range and function 8 the vertical one, with the minimum in CX
    // and the maximum in DX. Cells are 8 units wide and high, so the last column is 79 * 8 = 632
    // and the last row 27 * 8 = 216.
    Call(0x07, 0, 632);
    Call(0x08, 0, 216);
  }

  MouseRegisters Call(std::uint16_t function, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    MouseRegisters regs{function, 0, cx, dx};
    machine_->Int33(regs);
    return regs;
  }
  MouseRegisters State() { return Call(0x03); }
  KeyRead ReadKey() { return machine_->ReadKey(); }

  std::unique_ptr<Machine> machine_;
  std::unique_ptr<HeadlessHost> host_;
};

TEST_F(HeadlessHostTest, OneEventPerWait) {
  Start("a Down b");
  EXPECT_EQ(ReadKey(), "a");
  // The host has not queued "Down" ahead of time; it comes with the next wait.
  EXPECT_TRUE(machine_->keyboard.Empty());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(State().bx, 0);
  EXPECT_EQ(host_->Delivered(), 1u) << "polls of function 3 deliver nothing";
  EXPECT_EQ(ReadKey(), ExtendedKey(scan::Down));
  EXPECT_EQ(State().bx, 0);
  EXPECT_EQ(ReadKey(), "b");
  EXPECT_EQ(State().bx, 0);
  // The fourth wait finds the list used up and ends the run, and the count stays at three.
  EXPECT_EQ(RunUntilEnd([&] { ReadKey(); }), ExitLeft);
  EXPECT_EQ(host_->Delivered(), 3u);
}

TEST_F(HeadlessHostTest, TheRunStopsWhenNoEventIsLeft) {
  Start("");
  EXPECT_EQ(RunUntilEnd([&] { ReadKey(); }), ExitLeft);
}

// Cells count from 1 and driver units from 0, in steps of 8: row 20, column 5 is x = 4 * 8 = 32
// and y = 19 * 8 = 152. A click without a key lets ReadKey return empty, which gives the program
// its turn to poll the mouse.
TEST_F(HeadlessHostTest, AClickIsReportedOnceThenReleased) {
  Start("click:20,5 Down+rclick:1,80 q");
  EXPECT_EQ(ReadKey(), "");
  MouseRegisters regs = State();
  EXPECT_EQ(regs.bx, LeftButton);
  EXPECT_EQ(regs.cx, 32);
  EXPECT_EQ(regs.dx, 152);
  regs = State();
  EXPECT_EQ(regs.bx, 0);
  EXPECT_EQ(regs.cx, 32) << "the pointer stays where it was clicked";
  EXPECT_EQ(host_->Delivered(), 1u);

  EXPECT_EQ(ReadKey(), ExtendedKey(scan::Down));
  regs = State();
  EXPECT_EQ(regs.bx, RightButton);
  EXPECT_EQ(regs.cx, 632);
  EXPECT_EQ(regs.dx, 0);
  EXPECT_EQ(State().bx, 0);
  EXPECT_EQ(ReadKey(), "q");
  EXPECT_EQ(State().bx, 0);
}

// Unlike a click, a press needs its own release event. The first state poll sees the button down,
// and a later one takes the release without any key read, which is why two events are delivered
// before "q" is read.
TEST_F(HeadlessHostTest, APressIsHeldUntilItsReleaseIsTaken) {
  Start("press:3,10:2 release q");
  EXPECT_EQ(ReadKey(), "");
  MouseRegisters regs = State();
  EXPECT_EQ(regs.bx, RightButton) << "the poll after a press must see the button down";
  EXPECT_EQ(regs.cx, 72);
  EXPECT_EQ(regs.dx, 16);
  // Waiting for the release, as the program does, polls function 3 until the button is up.
  int polls = 0;
  while (State().bx != 0 && polls < 10) ++polls;
  EXPECT_LT(polls, 10) << "the release never came";
  EXPECT_EQ(host_->Delivered(), 2u);
  EXPECT_EQ(ReadKey(), "q");
}

TEST_F(HeadlessHostTest, AHeldPressWithNothingAfterItStopsAtAStatePoll) {
  // --input refuses such a list; the host, given one, still does not wait for ever.
  std::vector<InputEvent> events = Parsed("a press:3,10:1 release");
  // The list is parsed with its release, since the parser refuses it without, and the release is
  // removed afterwards.
  events.pop_back();
  Start(std::move(events));
  EXPECT_EQ(ReadKey(), "a");
  EXPECT_EQ(State().bx, 0);
  EXPECT_EQ(ReadKey(), "");
  // The first poll may still report the button down; a later one needs an event, finds none and
  // throws ProgramEnd.
  int status = RunUntilEnd([&] {
    for (int polls = 0; polls < 10; ++polls) State();
  });
  EXPECT_EQ(status, ExitLeft);
}

// With no mouse driver, each mouse event still uses up one key read, so the keys after it stay in
// step. Six events need six reads, the release included, because no state poll takes it here.
TEST_F(HeadlessHostTest, MouseEventsWithoutADriverAreConsumed) {
  Start("click:5,5 x+rclick:2,2 move:9,9 press:1,1:1 release b", false);
  for (const KeyRead& expected : {KeyRead{}, KeyRead{"x"}, KeyRead{}, KeyRead{}, KeyRead{}, KeyRead{"b"}}) {
    EXPECT_EQ(ReadKey(), expected) << "event " << host_->Delivered();
    // The registers are filled with marks first: with no driver, the call must leave BX as it was,
    // not set it to 0.
    MouseRegisters regs{0x03, 0x1111, 0x2222, 0x3333};
    machine_->Int33(regs);
    EXPECT_EQ(regs.bx, 0x1111);
  }
  EXPECT_EQ(host_->Delivered(), 6u);
  EXPECT_EQ(machine_->mouse.Buttons(), 0);
  EXPECT_EQ(RunUntilEnd([&] { ReadKey(); }), ExitLeft);
}

// A cell becomes (column - 1) * 8 and (row - 1) * 8, then is held within the ranges. Row 28,
// column 80 gives 632 and 216, cut to 100 and 50 under the narrow ranges. The limit itself is
// reported, not the nearest cell edge, as 100 is no multiple of 8.
TEST_F(HeadlessHostTest, CellsMapToDriverUnitsWithinTheRanges) {
  struct Case {
    const char* event;
    int x_min, x_max, y_min, y_max;  // the ranges the program set
    int x, y;
  };
  const std::vector<Case> cases = {
      {"move:1,1", 0, 632, 0, 216, 0, 0},
      {"move:13,41", 0, 632, 0, 216, 320, 96},
      {"move:28,80", 0, 632, 0, 216, 632, 216},
      {"click:2,3", 0, 632, 0, 216, 16, 8},
      {"move:1,1", 16, 100, 8, 50, 16, 8},
      {"move:28,80", 16, 100, 8, 50, 100, 50},
      {"move:5,7", 16, 100, 8, 50, 48, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " in " + std::to_string(c.x_min) + "-" + std::to_string(c.x_max) + ", " +
                 std::to_string(c.y_min) + "-" + std::to_string(c.y_max));
    Start(c.event);
    // Set before the key read, because that read delivers the event and moves the pointer.
    Call(0x07, static_cast<std::uint16_t>(c.x_min), static_cast<std::uint16_t>(c.x_max));
    Call(0x08, static_cast<std::uint16_t>(c.y_min), static_cast<std::uint16_t>(c.y_max));
    EXPECT_EQ(ReadKey(), "");
    MouseRegisters regs = State();
    EXPECT_EQ(regs.cx, c.x);
    EXPECT_EQ(regs.dx, c.y);
  }
}

}  // namespace
}  // namespace magazin
