// A close leads out of every wait the program has, with a driver and without: the menu, an
// article, the search's prompt, the help over each, the shelf and an issue chosen there. Every
// host closes through the same pacer, so one table over the session shows it for all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fake_machine.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "program/core/look.h"
#include "session/live_input.h"
#include "session/screen_text.h"
#include "session/session.h"

namespace magazin {
namespace {

constexpr int PollLimit = 200;       // a run still waiting after this many polls hangs
constexpr int PollsToLeave = 40;     // the bound a close must keep

// Hands the keys over, one a wait; once the program has acted on all of them and sleeps, checks
// that the wait is the one meant, closes, and counts the polls until the run ends.
class ClosingHost : public SessionHost {
 public:
  // With `open_instead`, the wait is left for that issue first (a folder dropped onto the window,
  // an issue chosen on the page), whose first wait is then closed.
  ClosingHost(std::vector<KeyRead> keys, std::function<bool(const Machine&)> in_state, int& polls_after_close,
              bool& state_reached, bool& opened, std::optional<std::string> open_instead = std::nullopt)
      : keys_(std::move(keys)),
        in_state_(std::move(in_state)),
        polls_after_close_(polls_after_close),
        state_reached_(state_reached),
        opened_(opened),
        open_instead_(std::move(open_instead)) {}

  std::optional<std::string> NextIssue() override {
    std::optional<std::string> next = input_.NextIssue();
    if (next) opened_ = true;
    return next;
  }

  void Poll(Machine& machine, PollKind kind) override {
    InputPacer& pacer = input_.Pacer();
    pacer.Hand(machine, kind);
    if (input_.Closed() || (pacer.Closing() && !opened_)) {
      if (++polls_after_close_ > PollLimit) throw ProgramEnd{99};
    } else if (pacer.MayWait(machine, kind) && kind == PollKind::Keyboard) {
      if (next_key_ < keys_.size()) {
        input_.AddKey(keys_[next_key_++]);
      } else if (open_instead_ && !opened_) {
        state_reached_ = in_state_(machine);
        input_.Open(*open_instead_, [](const std::string&) { return std::string(); });
      } else {
        if (!open_instead_) state_reached_ = in_state_(machine);
        input_.Close();
      }
      pacer.Hand(machine, kind);
    }
    pacer.Leave(machine, kind);
  }

 private:
  LiveInput input_;
  std::vector<KeyRead> keys_;
  std::size_t next_key_ = 0;
  std::function<bool(const Machine&)> in_state_;
  int& polls_after_close_;
  bool& state_reached_;
  bool& opened_;
  std::optional<std::string> open_instead_;
};

bool Shows(const Machine& machine, const std::string& text) {
  return ScreenText(machine.video).find(text) != std::string::npos;
}

TEST(CloseTest, ACloseLeadsOutOfEveryWait) {
  const std::filesystem::path klein = MAGAZIN_FIXTURES "/klein";
  testing::TempDirectory shelf;
  for (const char* folder : {"HEFT1", "HEFT2"}) {
    std::filesystem::create_directories(shelf.Path() / folder);
    for (const auto& entry : std::filesystem::directory_iterator(klein)) {
      std::filesystem::copy(entry.path(), shelf.Path() / folder / entry.path().filename());
    }
  }
  const KeyRead enter = OrdinaryKey(key::Enter), f1 = ExtendedKey(scan::F1);
  auto viewer = [](const Machine& m) { return look::ShowsViewer(m.video) && !look::ShowsSearchPrompt(m.video); };
  auto menu = [](const Machine& m) { return !look::ShowsViewer(m.video) && !look::ShowsHelp(m.video); };
  auto prompt = [](const Machine& m) { return look::ShowsSearchPrompt(m.video); };
  auto help = [](const Machine& m) { return look::ShowsHelp(m.video); };
  struct Case {
    const char* what;
    bool on_shelf;
    std::vector<KeyRead> keys;
    std::function<bool(const Machine&)> in_state;
  };
  const std::vector<Case> cases = {
      {"the menu", false, {}, menu},
      {"an article", false, {enter}, viewer},
      {"the search prompt", false, {enter, OrdinaryKey('/')}, prompt},
      {"the search prompt with a word begun", false, {enter, OrdinaryKey('/'), OrdinaryKey('Z')}, prompt},
      {"the help over the menu", false, {f1}, help},
      {"the help over an article", false, {enter, OrdinaryKey('?')}, help},
      {"the help over the search prompt", false, {enter, OrdinaryKey('/'), f1}, help},
      {"the shelf", true, {}, [](const Machine& m) { return Shows(m, "HEFT2"); }},
      {"an issue's menu on the shelf", true, {enter}, menu},
      {"the search prompt in an issue on the shelf", true, {enter, enter, OrdinaryKey('/')}, prompt},
  };
  for (const Case& c : cases) {
    for (const bool mouse : {true, false}) {
      // Closed; or left for another issue, which is then closed at its first wait.
      for (const bool open_another : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (mouse ? ", with a driver" : ", without one") +
                     (open_another ? ", another issue opened" : ", closed"));
        int polls = 0;
        bool reached = false, opened = false;
        const SessionCall call{c.on_shelf ? shelf.Path().string() : klein.string(), "magazin", mouse, nullptr, {}};
        const int status = RunSession(call, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
          return std::make_unique<ClosingHost>(c.keys, c.in_state, polls, reached, opened,
                                               open_another ? std::optional(klein.string()) : std::nullopt);
        });
        EXPECT_TRUE(reached);
        EXPECT_EQ(status, ExitLeft);
        EXPECT_LE(polls, 2 * PollsToLeave);
        EXPECT_EQ(opened, open_another);
      }
    }
  }
}

}  // namespace
}  // namespace magazin
