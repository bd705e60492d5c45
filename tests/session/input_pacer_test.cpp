// The input pacer poll by poll: what the program's key reads and function 3 polls see of what
// arrived, and at which polls the host may sleep; and the headless host replaying the table
// that every host must hand over alike.
#include "session/input_pacer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "arrival_table.h"
#include "host/headless/headless_host.h"

namespace magazin {
namespace {

// Runs a script against a machine whose host is the pacer. Tokens: what arrives (key:C,
// move:R,C, press:R,C and rpress:R,C at that cell, release and rrelease where the pointer is,
// close; two joined by + are given together, the key first) and the polls (K for a key read, M
// for function 3). Each poll is logged as the wait loop's log has it (see arrival_table.h),
// then "." where the host may sleep and "!" where not.
class PacerRun : public InputHost {
 public:
  explicit PacerRun(bool mouse) : machine_(Config(mouse)), polls_(machine_) {
    machine_.SetHost(this);
    testing::SetUpDriver(machine_);
  }

  std::string Run(const std::string& script) {
    std::istringstream tokens(script);
    std::string log;
    for (std::string token; tokens >> token;) {
      if (token == "K" || token == "M") {
        if (!log.empty()) log += ' ';
        log += token == "K" ? polls_.ReadKey() : polls_.Function3().first;
        log += may_wait_ ? '.' : '!';
      } else if (const std::size_t plus = token.find('+'); plus != std::string::npos) {
        Arrive(token.substr(0, plus), false);
        Arrive(token.substr(plus + 1), true);
      } else {
        Arrive(token, false);
      }
    }
    return log;
  }

  void Poll(Machine& machine, PollKind kind) override {
    pacer_.Hand(machine, kind);
    may_wait_ = pacer_.MayWait(machine, kind);
    pacer_.Leave(machine, kind);
  }

 private:
  static MachineConfig Config(bool mouse) {
    MachineConfig config;
    config.mouse_installed = mouse;
    return config;
  }

  void Arrive(const std::string& token, bool with_key) {
    auto mouse = [&] {
      if (with_key) {
        pacer_.AddMouseWithKey(x_, y_, held_);
      } else {
        pacer_.AddMouse(x_, y_, held_);
      }
    };
    const std::size_t colon = token.find(':');
    const std::string name = token.substr(0, colon);
    if (colon != std::string::npos && name != "key") {
      const int row = std::stoi(token.substr(colon + 1));
      const int column = std::stoi(token.substr(token.find(',') + 1));
      x_ = DriverUnitsPerCell * (column - 1);
      y_ = DriverUnitsPerCell * (row - 1);
    }
    if (name == "key") {
      pacer_.AddKey(OrdinaryKey(static_cast<std::uint8_t>(token.at(4))));
    } else if (name == "move") {
      mouse();
    } else if (name == "press" || name == "rpress") {
      held_ = static_cast<std::uint16_t>(held_ | (name == "press" ? LeftButton : RightButton));
      mouse();
    } else if (name == "release" || name == "rrelease") {
      held_ = static_cast<std::uint16_t>(held_ & ~(name == "release" ? LeftButton : RightButton));
      mouse();
    } else if (name == "close") {
      pacer_.Close();
    } else {
      ADD_FAILURE() << "unknown token " << token;
    }
  }

  Machine machine_;
  testing::PollLog polls_;
  InputPacer pacer_;
  int x_ = 0, y_ = 0;
  std::uint16_t held_ = 0;
  bool may_wait_ = false;
};

// The scripts follow the program's wait loop: key read and function 3 in turn until a key or a
// button comes; then, while a button is down, function 3 alone.
TEST(InputPacerTest, PollByPoll) {
  struct Case {
    const char* what;
    const char* script;
    const char* log;
  };
  const Case cases[] = {
      {"nothing to see: every poll may sleep", "K M K M", "K. M0. K. M0."},
      {"a key is read at the next key read; no sleep until the program has acted on it", "key:a K M K M",
       "Ka! M0! K. M0."},
      {"keys typed ahead: one a wait, in their order", "key:a key:b K M K M K", "Ka! M0! Kb! M0! K."},
      {"a key that comes at a function 3 poll is read next, without a sleep", "K key:a M K M", "K. M0! Ka! M0!"},
      {"a press and its release that came together: both seen, the press first", "press:3,10 release K M M K M",
       "K! M1@3,10! M0! K. M0."},
      {"moves in a row merge into the last one", "move:2,2 move:3,3 move:4,4 K M K M", "K! M0@4,4! K. M0."},
      {"the press where it happened; the moves after it, merged, in the wait for its release",
       "press:3,10 move:4,10 move:5,20 K M M M release M K M", "K! M1@3,10! M1@5,20! M1@5,20. M0! K. M0."},
      {"a key, then a click: the key in one wait, the click in the next", "key:a press:5,5 release K M K M M K M",
       "Ka! M0! K! M1@5,5! M0! K. M0."},
      {"a click, then a key: the key waits until the click is seen", "press:5,5 release key:a K M M K M K M",
       "K! M1@5,5! M0! Ka! M0! K. M0."},
      {"two clicks, each seen", "press:4,4 release press:4,4 release K M M K M M K M",
       "K! M1@4,4! M0! K! M1@4,4! M0! K. M0."},
      {"both buttons: every change seen", "press:7,7 rpress:7,7 rrelease release K M M M M K",
       "K! M1@7,7! M3@7,7! M1@7,7! M0! K."},
      {"a button held: its wait sleeps, also with a key typed meanwhile, which waits for the release",
       "press:6,6 K M M key:x M release M K M K M", "K! M1@6,6! M1@6,6. M1@6,6. M0! Kx! M0! K. M0."},
      {"a key and a click given together: one wait, the key first", "key:a+press:5,5 release K M M K M",
       "Ka! M1@5,5! M0! K. M0."},
      {"key reads with no function 3 poll between: the driver's states do not hold the keys up",
       "press:2,2 key:a K K M", "K! Ka! M1@2,2!"},
      {"closing: the close symbol pressed and let go in turn; what was queued is dropped; a wait that outlasts the "
       "click gets Esc too",
       "key:a close K M M K M", "K! M1@1,1! M0! K#27! M1@1,1!"},
      {"closing in a wait that reads keys alone: Esc", "close K K K", "K! K#27! K#27!"},
      {"after closing nothing more is taken", "close move:3,3 press:3,3 key:a K M", "K! M1@1,1!"},
      {"closing while a button is held: let go first", "press:5,5 K M close M K M", "K! M1@5,5! M0@1,1! K! M1@1,1!"},
  };
  for (const Case& c : cases) {
    PacerRun run(true);
    EXPECT_EQ(run.Run(c.script), c.log) << c.what << "\n  " << c.script;
  }
}

TEST(InputPacerTest, WithoutADriverMouseStatesAreDroppedAndClosingIsEsc) {
  PacerRun run(false);
  EXPECT_EQ(run.Run("key:a move:3,3 press:3,3 K K close K K"), "Ka! K. K#27! K#27!");
}

TEST(InputPacerTest, HeadlessHandsTheSharedTableOver) {
  for (const testing::ArrivalCase& c : testing::ArrivalCases()) {
    auto events = ParseEvents(c.events);
    ASSERT_TRUE(std::holds_alternative<std::vector<InputEvent>>(events)) << c.events;
    HeadlessHost host(std::get<std::vector<InputEvent>>(events));
    Machine machine{MachineConfig{}};
    machine.SetHost(&host);
    EXPECT_EQ(testing::RunWaitLoops(machine), c.polls) << c.events;
  }
}

}  // namespace
}  // namespace magazin
