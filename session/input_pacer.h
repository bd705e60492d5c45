// The one set of rules by which every host hands the reader's input to the program at its polls.
//
// The program waits for input in one shape of loop: pointer shown, the driver polled (function 3)
// while a button is still down, then a key read and a function 3 poll in turn until a key or a
// button comes; pointer hidden, the key acted on, then the buttons. The rules:
//
// - One thing per wait, in the order it arrived: a key, or a change of the mouse state. A key
//   goes into the keyboard buffer as soon as nothing that came before it waits, as the BIOS takes
//   keys while the program is busy; a mouse state goes to the driver at a function 3 poll, one a
//   poll, and not in the wait whose key read has just taken a key.
// - Every change of the buttons is seen by at least one function 3 poll: a press and its release
//   that came together are both seen, the press first (the release in the wait that polls for it).
// - Moves with the same buttons in a row merge into the last one.
// - A key and a mouse state given together (AddMouseWithKey) reach the program in one wait, the
//   key first: the function 3 poll right after the key read that takes the key reports the state.
// - The host sleeps only when the program has seen everything: nothing queued, nothing handed at
//   this poll, no key in the buffer for the next key read, and no key just taken to act on. While
//   the program polls only the driver, waiting for a button to be let go, a key in the buffer is
//   no reason to stay awake.
// - Closing (the window closed, the terminal hung up) leads the program out as the reader leaves
//   it, from every wait: with a driver, the left button pressed and let go in turn on the close
//   symbol, one change at each function 3 poll, until the program ends (the viewer first, then
//   the menu); Esc at each key read that finds the buffer empty where there is no driver, where
//   the program reads keys with no function 3 poll between, and once a click on the close
//   symbol has been let go and the program still waits (the search prompt ignores clicks; Esc
//   closes it). What was queued is dropped.
// - Without a mouse driver mouse states are dropped.
// - A key read right after a key read, with no function 3 poll between: nobody reads the driver,
//   so its states are handed over at once rather than holding up the keys behind them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keyboard.h"
#include "platform/machine.h"

namespace magazin {

class InputPacer {
 public:
  // What arrived, in order; nothing is taken once closing.
  void AddKey(KeyRead key);
  // Position in driver units and the button word.
  void AddMouse(int x_driver, int y_driver, std::uint16_t buttons);
  // A mouse state given together with the key added right before it.
  void AddMouseWithKey(int x_driver, int y_driver, std::uint16_t buttons);
  void Close();

  // At a poll, after what arrived is added: what this poll may have goes into the machine's
  // keyboard buffer and mouse driver. May be called again within the same poll.
  void Hand(Machine& machine, PollKind kind);
  // After Hand: whether the host may sleep until something arrives.
  bool MayWait(const Machine& machine, PollKind kind) const;
  // When the poll returns to the program.
  void Leave(const Machine& machine, PollKind kind);

  bool Closing() const { return closing_; }

 private:
  struct Entry {
    bool is_key = false;
    KeyRead key;
    int x_driver = 0, y_driver = 0;
    std::uint16_t buttons = 0;
    bool move = false;      // with the buttons of the state before it
    bool with_key = false;  // given together with the key before it
  };

  void Add(Entry entry);
  void PushKeys(Machine& machine);
  void HandMouse(Machine& machine);
  bool MayHandMouse(const Machine& machine) const;
  void HandClose(Machine& machine, PollKind kind);
  // The last poll was function 3 and found a button down: the program polls the driver alone
  // until it is let go.
  bool WaitsForRelease() const { return last_poll_ == PollKind::Mouse && reported_buttons_ != 0; }

  std::deque<Entry> queue_;
  std::uint16_t newest_buttons_ = 0;  // of the newest state, queued or handed over
  bool closing_ = false;
  bool handed_ = false;     // this poll has handed a mouse state to the driver
  bool key_taken_ = false;  // the last key read took a key, and no function 3 poll came since
  std::optional<PollKind> last_poll_;
  std::uint16_t reported_buttons_ = 0;  // by the last function 3 poll
  bool close_pressed_ = false;  // closing has pressed the button on the close symbol
  bool close_clicked_ = false;  // and let it go again
};

}  // namespace magazin
