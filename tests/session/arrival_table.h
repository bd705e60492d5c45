// What arrives and the polls that must see it, alike for every host: a table that the headless,
// terminal and window tests each replay, and the program's wait loop that makes the polls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "host/headless/events.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace magazin::testing {

// One row: events as --input writes them, each arriving when the host would sleep (a live host's
// test sends what the reader would do for it), and the wait loop's log of the run.
struct ArrivalCase {
  const char* events;
  const char* polls;
};

// Log: "|" ends a wait, "end" is where the run stopped because nothing more arrived.
inline const std::vector<ArrivalCase>& ArrivalCases() {
  static const std::vector<ArrivalCase> cases = {
      {"Down x", "K~80 M0 | Kx M0 | end"},
      {"click:5,5 Down", "K M1@5,5 | M0 K~80 M0 | end"},
      {"press:6,6:1 release", "K M1@6,6 | M0 end"},
      {"move:4,10 click:4,10", "K M0@4,10 K M1@4,10 | M0 end"},
      {"rclick:3,3 Enter", "K M2@3,3 | M0 K#13 M0 | end"},
  };
  return cases;
}

inline std::vector<std::string> Tokens(const std::string& events) {
  std::istringstream stream(events);
  std::vector<std::string> tokens;
  for (std::string token; stream >> token;) tokens.push_back(token);
  return tokens;
}

// Thrown by a live host's wait hook when the row's events are used up.
struct NothingMore {};

// A row's events as a live host's test hands them over: one at each wait, or all at the first.
class ArrivalFeed {
 public:
  ArrivalFeed(std::vector<InputEvent> events, bool at_once) : events_(std::move(events)), at_once_(at_once) {}

  // For the host's wait hook: `send` gets the next event (all that are left, one by one, when
  // they come at once); NothingMore once none is left.
  template <typename Send>
  void AtWait(Send&& send) {
    if (next_ == events_.size()) throw NothingMore{};
    do {
      send(events_[next_++]);
    } while (at_once_ && next_ < events_.size());
  }

 private:
  std::vector<InputEvent> events_;
  bool at_once_;
  std::size_t next_ = 0;
};

// Every row, once with an event at each wait and once with all at the first: `run(feed)` runs
// the host on RunWaitLoops, its wait hook calling feed.AtWait, and returns the loop's log.
template <typename Run>
void ReplayArrivalTable(Run&& run) {
  for (const ArrivalCase& c : ArrivalCases()) {
    for (bool at_once : {false, true}) {
      SCOPED_TRACE(std::string(c.events) + (at_once ? ", all at once" : ""));
      auto parsed = ParseEvents(c.events);
      ASSERT_TRUE(std::holds_alternative<std::vector<InputEvent>>(parsed));
      ArrivalFeed feed(std::get<std::vector<InputEvent>>(std::move(parsed)), at_once);
      EXPECT_EQ(run(feed), c.polls);
    }
  }
}

// The driver as the program's mouse set-up leaves it: 80 x 28 cells, the pointer at row 3,
// column 1.
inline void SetUpDriver(Machine& machine) {
  for (MouseRegisters regs : {MouseRegisters{0x00}, MouseRegisters{0x07, 0, 0, 632}, MouseRegisters{0x08, 0, 0, 216},
                              MouseRegisters{0x04, 0, 7, 20}}) {
    machine.Int33(regs);
  }
}

// The program's two polls, logged: a key read as K with the key (a character, #code for other
// ordinary keys, ~scan code for extended ones); function 3 as M with the button word, and the
// cell when a button is down or the pointer has moved to another cell since the last one.
class PollLog {
 public:
  explicit PollLog(Machine& machine) : machine_(machine) {}

  std::string ReadKey() {
    const KeyRead key = machine_.ReadKey();
    if (key.empty()) return "K";
    const auto code = static_cast<unsigned char>(key[0]);
    if (code == 0) return "K~" + std::to_string(static_cast<unsigned char>(key.at(1)));
    return code > 32 && code < 127 ? "K" + key : "K#" + std::to_string(code);
  }

  std::pair<std::string, std::uint16_t> Function3() {
    MouseRegisters regs{0x03};
    machine_.Int33(regs);
    const int row = regs.dx / 8 + 1, column = regs.cx / 8 + 1;
    std::string shown = "M" + std::to_string(regs.bx);
    if (regs.bx != 0 || row != row_ || column != column_) {
      shown += "@" + std::to_string(row) + "," + std::to_string(column);
    }
    row_ = row;
    column_ = column;
    return {shown, regs.bx};
  }

 private:
  Machine& machine_;
  int row_ = 3, column_ = 1;
};

// The wait loop of the menu and the viewer, run until the host stops it: function 3 while a
// button is down, then a key read and function 3 in turn until a key or a button comes.
inline std::string RunWaitLoops(Machine& machine) {
  SetUpDriver(machine);
  PollLog polls(machine);
  std::string log;
  auto add = [&](const std::string& entry) { log += (log.empty() ? "" : " ") + entry; };
  try {
    std::uint16_t buttons = 0;
    for (;;) {
      while (static_cast<std::int16_t>(buttons) > 0) {
        auto [shown, reported] = polls.Function3();
        add(shown);
        buttons = reported;
      }
      std::string key = "K";
      while (key == "K" && buttons == 0) {
        add(key = polls.ReadKey());
        auto [shown, reported] = polls.Function3();
        add(shown);
        buttons = reported;
      }
      add("|");
    }
  } catch (const ProgramEnd&) {
  } catch (const NothingMore&) {
  }
  add("end");
  return log;
}

}  // namespace magazin::testing
