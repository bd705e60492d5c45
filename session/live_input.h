// What every live host (the terminal, the window, the page) does with what the user does, by
// rules stated once: the input pacer, a press counting only on the screen, the wheel's step, and
// the issue switch (another issue in place of the running one, or a close that ends the run).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "session/input_pacer.h"

namespace magazin {

// A cell of the screen in the mouse driver's units.
struct DriverPoint {
  int x_driver = 0, y_driver = 0;
};

// A press counts only on the screen: a button pressed beside it (on a terminal's border, beside
// the window's picture, off the page's canvas, while the screen is not shown) is not passed on
// until it is let go; a button let go counts anywhere, told where the pointer last was on the
// screen; moves beside the screen change nothing the program sees.
class PointerRule {
 public:
  struct State {
    DriverPoint place;
    std::uint16_t buttons = 0;
  };
  // What the device reports: the cell it is over, none beside the screen, and the buttons it
  // holds now (the driver's bits; others are dropped). The state to hand the program, or none.
  std::optional<State> Report(std::optional<DriverPoint> cell, std::uint16_t buttons);

 private:
  DriverPoint last_;               // the last cell on the screen
  std::uint16_t reported_ = 0;     // as the device last reported them
  std::uint16_t ignored_ = 0;      // pressed beside the screen; not passed on until let go
  std::uint16_t passed_ = 0;       // as last passed on
};

// The German message when a path cannot be opened as an issue, empty when it can.
using IssueCheck = std::function<std::string(const std::string&)>;

class LiveInput {
 public:
  // At the host's polls: Hand, MayWait, Leave.
  InputPacer& Pacer() { return pacer_; }

  void AddKey(KeyRead key) { pacer_.AddKey(std::move(key)); }
  // A report of the pointing device, by the pointer rule; whether it reached the program.
  bool Pointer(std::optional<DriverPoint> cell, std::uint16_t buttons);
  // Notches of the wheel, toward the end when positive, as the screen shown takes them.
  void Wheel(const Machine& machine, int notches);

  // Another issue asked for (dropped onto the window, opened on the page): when `check` finds
  // nothing wrong with it, the running issue is left as the reader leaves it and this one is
  // the next; else its message, and the running issue goes on. After a close, nothing.
  std::string Open(const std::string& path, const IssueCheck& check);
  // The user closes the reader (the window's close button, the terminal gone): the program is
  // led out, and no issue follows, not even one asked for before.
  void Close();
  bool Closed() const { return closed_; }
  // Whether the program is being led out: closed, or another issue to follow.
  bool LeadingOut() const { return pacer_.Closing(); }
  // For SessionHost::NextIssue: the issue asked for; the input then starts afresh.
  std::optional<std::string> NextIssue();

 private:
  InputPacer pacer_;
  PointerRule pointer_;
  std::optional<std::string> next_;
  bool closed_ = false;
};

}  // namespace magazin
