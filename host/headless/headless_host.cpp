// The headless host: events from a list, one per wait for input; the run stops when they end.
#include "host/headless/headless_host.h"

#include "platform/program_end.h"

namespace magazin {

void HeadlessHost::Poll(Machine& machine, PollKind kind) {
  pacer_.Hand(machine, kind);
  // A function 3 poll with nothing new and no button down is followed by the key read, which
  // takes the next event; one event a wait, so no more than one a poll.
  const bool waits = kind == PollKind::Keyboard || machine.mouse.Buttons() != 0;
  if (waits && pacer_.MayWait(machine, kind)) {
    if (next_ == events_.size()) throw ProgramEnd{ExitLeft};
    Arrive(machine, events_[next_++]);
    pacer_.Hand(machine, kind);
  }
  pacer_.Leave(machine, kind);
}

void HeadlessHost::Arrive(const Machine& machine, const InputEvent& event) {
  if (event.key) pacer_.AddKey(*event.key);
  const int x_driver = DriverUnitsPerCell * (event.column - 1);
  const int y_driver = DriverUnitsPerCell * (event.row - 1);
  // What is written as one token reaches the program in one wait.
  auto add = [&](int x, int y, std::uint16_t buttons) {
    if (event.key) {
      pacer_.AddMouseWithKey(x, y, buttons);
    } else {
      pacer_.AddMouse(x, y, buttons);
    }
  };
  switch (event.mouse) {
    case MouseAction::None:
      break;
    case MouseAction::Click:
      add(x_driver, y_driver, event.buttons);
      pacer_.AddMouse(x_driver, y_driver, 0);  // let go in the poll that waits for it
      break;
    case MouseAction::Press:
      add(x_driver, y_driver, event.buttons);
      break;
    case MouseAction::Move:
      add(x_driver, y_driver, 0);
      break;
    case MouseAction::Release:
      add(machine.mouse.X(), machine.mouse.Y(), 0);
      break;
  }
}

}  // namespace magazin
