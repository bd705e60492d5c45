// What every live host (the terminal, the window, the page) does with what the user does, by
// rules stated once.
#include "session/live_input.h"

#include <cstdlib>

#include "platform/mouse_driver.h"
#include "session/wheel.h"

namespace magazin {

// Turns pointer reports and wheel notches into entries for one InputPacer. A button that goes down
// while no cell is given stays masked until it is released, even if the pointer then reaches a
// cell. Open and Close both close the pacer, which takes no more input until NextIssue replaces
// it.
std::optional<PointerRule::State> PointerRule::Report(std::optional<DriverPoint> cell, std::uint16_t buttons) {
  constexpr std::uint16_t Known = LeftButton | RightButton | MiddleButton;
  buttons = static_cast<std::uint16_t>(buttons & Known);
  if (cell) last_ = *cell;
  const auto pressed = static_cast<std::uint16_t>(buttons & ~reported_);
  if (!cell) ignored_ = static_cast<std::uint16_t>(ignored_ | pressed);
  ignored_ = static_cast<std::uint16_t>(ignored_ & buttons);
  reported_ = buttons;
  const auto passed = static_cast<std::uint16_t>(buttons & ~ignored_);
  // Without a cell only a change in the passed buttons counts, such as letting go outside after a
  // press inside; it is reported at the last known cell.
  if (!cell && passed == passed_) return std::nullopt;
  passed_ = passed;
  return State{last_, passed};
}

bool LiveInput::Pointer(std::optional<DriverPoint> cell, std::uint16_t buttons) {
  const std::optional<PointerRule::State> state = pointer_.Report(cell, buttons);
  if (!state) return false;
  pacer_.AddMouse(state->place.x_driver, state->place.y_driver, state->buttons);
  return true;
}

void LiveInput::Wheel(const Machine& machine, int notches) {
  for (int notch = 0; notch < std::abs(notches); ++notch) {
    for (KeyRead& key : WheelKeys(machine, notches > 0)) pacer_.AddKey(std::move(key));
  }
}

std::string LiveInput::Open(const std::string& path, const IssueCheck& check) {
  if (closed_) return {};
  // Checked before anything changes, so a failed issue leaves the current run going.
  if (std::string failure = check(path); !failure.empty()) return failure;
  next_ = path;
  pacer_.Close();
  return {};
}

void LiveInput::Close() {
  closed_ = true;
  next_.reset();
  pacer_.Close();
}

std::optional<std::string> LiveInput::NextIssue() {
  std::optional<std::string> next = std::move(next_);
  // A moved-from optional still holds a value, so without the reset the same issue would be opened
  // again.
  next_.reset();
  if (next) {
    pacer_ = InputPacer();
    pointer_ = PointerRule();
  }
  return next;
}

}  // namespace magazin
