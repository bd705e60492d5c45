// When the terminal host hands the program what the terminal sent, and when a poll may sleep.
// Keys and mouse states are handed over in the order they came; every change of the buttons is
// reported by at least one poll of function 3; and a poll sleeps only once the program has
// seen everything.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"

namespace magazin {

// What the mouse driver is told: position in driver units and the button word.
struct DriverReport {
  int x_driver = 0, y_driver = 0;
  std::uint16_t buttons = 0;
  bool operator==(const DriverReport&) const = default;
};

class PollPacer {
 public:
  explicit PollPacer(bool mouse_installed) : mouse_installed_(mouse_installed) {}

  void AddKey(KeyRead key);
  // Moves (the buttons as before) in a row are merged; a change of the buttons is always kept.
  void AddMouse(const DriverReport& state);

  // What a poll puts into the machine, after the terminal's input is in.
  struct Handover {
    std::vector<KeyRead> keys;        // for the keyboard buffer
    std::optional<DriverReport> mouse;  // for the driver
  };
  // Keys go to the keyboard buffer as soon as no mouse state is before them, as the BIOS takes
  // keys while the program does something else. A mouse state goes to the driver at a poll of
  // function 3, once the state before it has been reported, and not in the wait that has just
  // taken a key: like a person, the program gets one thing per wait.
  Handover Take(PollKind kind);

  // Whether this poll may sleep until the terminal or a signal wakes it.
  bool MayWait(PollKind kind, bool keyboard_empty) const;

  // When the poll returns: the key read takes a key if there is one, function 3 reports the
  // driver's state.
  void Leave(PollKind kind, bool keyboard_empty);

  std::size_t Queued() const { return queue_.size(); }

 private:
  struct Entry {
    bool is_key = false;
    KeyRead key;
    DriverReport mouse;
    bool move = false;  // a mouse state with the buttons of the one before it
  };

  void TakeKeys(Handover& handover);
  void TakeMouse(Handover& handover);
  // Two key reads with no poll of function 3 between them: the program is not reading the mouse.
  bool MouseUnread() const { return key_reads_in_a_row_ >= 1; }

  bool mouse_installed_;
  std::deque<Entry> queue_;
  std::uint16_t newest_buttons_ = 0;  // of the newest state, queued or handed over
  bool reported_ = true;              // function 3 has reported the driver's state
  bool key_taken_ = false;            // the last key read took a key, which the program acts on next
  int key_reads_in_a_row_ = 0;        // key reads since the last poll of function 3
};

}  // namespace magazin
