// The window's input on its way to the machine: keys, the pointer and the buttons, handed over
// as the program polls, so that it sees every button change, and the host knows when it may wait.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keyboard.h"
#include "platform/machine.h"

namespace magazin {

class InputQueue {
 public:
  // What the window reported, in the order it came; ignored once the window is closed.
  void Key(KeyRead key);
  void Pointer(int x_driver, int y_driver);
  void Buttons(std::uint16_t buttons);
  // The window was closed: from now on the program is led out the way the reader leaves it.
  // With a driver that is a left click on the close symbol, again and again until the program
  // has ended, which leaves the viewer first and the menu next; without one, Esc does the same.
  void Close();

  // Once at the start of each poll, with its kind.
  void BeginPoll(PollKind kind);
  // During the poll, whenever the window has reported something. Keys go into the keyboard
  // buffer at once. A button change goes to the driver only at a poll of function 3, one a
  // poll: the function 3 call right after reports it, so a press and its release that came
  // together are both seen. The pointer follows when no change waits.
  void Deliver(Machine& machine);

  // After Deliver: whether the program has seen all there is, so that the host may sleep until
  // the window reports something. Not while a key waits in the buffer, since the program reads
  // it next, unless it is polling only the driver for held buttons to be let go; and not at the
  // function 3 poll right after a key read that found a key, since the program acts on the key
  // once that poll returns.
  bool MayWait(const Machine& machine) const;

 private:
  struct Place {
    int x = 0, y = 0;
  };
  struct ButtonChange {
    std::optional<Place> at;
    std::uint16_t buttons = 0;
  };

  void DeliverClose(Machine& machine);

  std::deque<KeyRead> keys_;
  std::deque<ButtonChange> changes_;
  std::optional<Place> pointer_;  // a move not handed over yet
  std::optional<Place> latest_;   // where the pointer was last reported
  std::uint16_t last_buttons_ = 0;  // the last change queued or handed over
  bool closing_ = false;
  bool handed_change_ = false;  // at this poll
  bool key_read_ = false;       // this poll is a key read that finds a key
  bool key_was_read_ = false;   // the poll before was
  std::optional<PollKind> poll_, previous_poll_;
};

}  // namespace magazin
