// The window's input handed over poll by poll: what the program's key reads and function 3 calls
// see, and at which polls the host may sleep.
#include "host/window/input_queue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace magazin {
namespace {

// Runs a script against a machine whose host is the queue. Tokens: events as the window reports
// them (move:ROW,COLUMN press release rpress rrelease key:C close) and polls (K for a key read,
// M for function 3). Each poll is logged: K with the key read, if any; M with the button word
// and, while a button is down, the cell; then "." where the host may sleep and "!" where not.
class QueueRun : public InputHost {
 public:
  explicit QueueRun(bool mouse) : machine_(Config(mouse)) { machine_.SetHost(this); }

  std::string Run(const std::string& script) {
    std::istringstream tokens(script);
    std::string log;
    for (std::string token; tokens >> token;) {
      if (token == "K" || token == "M") {
        if (!log.empty()) log += ' ';
        log += token == "K" ? ReadKey() : Function3();
        log += may_wait_ ? '.' : '!';
      } else if (token.starts_with("move:")) {
        int row = std::stoi(token.substr(5));
        int column = std::stoi(token.substr(token.find(',') + 1));
        queue_.Pointer(DriverUnitsPerCell * (column - 1), DriverUnitsPerCell * (row - 1));
      } else if (token == "press" || token == "release" || token == "rpress" || token == "rrelease") {
        std::uint16_t bit = token[0] == 'r' && token[1] != 'e' ? RightButton : LeftButton;
        held_ = token.ends_with("press") ? held_ | bit : held_ & ~bit;
        queue_.Buttons(held_);
      } else if (token.starts_with("key:")) {
        queue_.Key(OrdinaryKey(static_cast<std::uint8_t>(token[4])));
      } else if (token == "close") {
        queue_.Close();
      } else {
        ADD_FAILURE() << "unknown token " << token;
      }
    }
    return log;
  }

  void Poll(Machine& machine, PollKind kind) override {
    queue_.BeginPoll(kind);
    queue_.Deliver(machine);
    may_wait_ = queue_.MayWait(machine);
  }

 private:
  static MachineConfig Config(bool mouse) {
    MachineConfig config;
    config.mouse_installed = mouse;
    return config;
  }

  std::string ReadKey() {
    KeyRead key = machine_.ReadKey();
    if (key.empty()) return "K";
    unsigned char code = static_cast<unsigned char>(key[0]);
    return code >= 32 ? "K" + key : "K<" + std::to_string(code) + ">";
  }

  std::string Function3() {
    MouseRegisters regs{3};
    machine_.Int33(regs);
    std::string shown = "M" + std::to_string(regs.bx);
    if (regs.bx != 0) shown += "@" + std::to_string(regs.dx / 8 + 1) + "," + std::to_string(regs.cx / 8 + 1);
    return shown;
  }

  Machine machine_;
  InputQueue queue_;
  std::uint16_t held_ = 0;
  bool may_wait_ = false;
};

TEST(InputQueueTest, PollByPoll) {
  struct Case {
    const char* what;
    const char* script;
    const char* log;
  };
  const Case cases[] = {
      {"nothing to see: every poll may sleep", "K M K M", "K. M0. K. M0."},
      {"a key is read at the next key read; the host sleeps only once the program has acted on it",
       "key:a K M K M", "Ka! M0! K. M0."},
      {"keys queue up in the buffer", "key:a key:b M K K M K", "M0! Ka! Kb! M0! K."},
      {"a key that comes at a function 3 poll is read first", "K key:a M K M", "K. M0! Ka! M0!"},
      {"a click that came at once: press and release both reported", "move:3,10 press release K M M K M",
       "K! M1@3,10! M0! K. M0."},
      {"the press is reported where it happened, the later move after it", "move:3,10 press move:5,20 M M release M",
       "M1@3,10! M1@5,20. M0!"},
      {"key reads never hand over buttons", "move:2,2 press K K M", "K! K! M1@2,2!"},
      {"two clicks, each seen", "move:4,4 press release press release M M M M K",
       "M1@4,4! M0! M1@4,4! M0! K."},
      {"buttons held: the release wait sleeps, a key in the buffer waits for the release",
       "move:6,6 press M M key:x M M release M K M K", "M1@6,6! M1@6,6. M1@6,6. M1@6,6. M0! Kx! M0! K."},
      {"both buttons", "move:7,7 press rpress rrelease release M M M M M", "M1@7,7! M3@7,7! M1@7,7! M0! M0."},
      {"a move alone is shown, nothing to report", "move:9,9 K M", "K. M0."},
      {"closing: a click on the close symbol, again and again", "move:5,5 press close K M M M K M",
       "K! M1@1,1! M0! M1@1,1! K! M0!"},
      {"after closing the window reports nothing more", "close move:3,3 press key:a M M K", "M1@1,1! M0! K!"},
  };
  for (const Case& c : cases) {
    QueueRun run(true);
    EXPECT_EQ(run.Run(c.script), c.log) << c.what << "\n  " << c.script;
  }
}

TEST(InputQueueTest, WithoutADriverKeysPassAndClosingIsEsc) {
  QueueRun run(false);
  EXPECT_EQ(run.Run("key:a move:3,3 press K K close K K"), "Ka! K. K<27>! K<27>!");
}

}  // namespace
}  // namespace magazin
