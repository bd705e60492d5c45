// The headless host: events from a list, one per wait for input; the run stops when they end.
#include "host/headless/headless_host.h"

#include "platform/program_end.h"

namespace magazin {

void HeadlessHost::Poll(Machine& machine, PollKind kind) {
  // A click is reported by one poll of the driver and released after it.
  if (mouse_ == Mouse::ClickReported) {
    machine.mouse.SetButtons(0);
    mouse_ = Mouse::Idle;
  }
  // A new button state is first reported by a poll of the driver, before anything else happens.
  if (mouse_ == Mouse::ClickDelivered || mouse_ == Mouse::PressDelivered) {
    if (kind == PollKind::Mouse) mouse_ = mouse_ == Mouse::ClickDelivered ? Mouse::ClickReported : Mouse::Held;
    return;
  }
  if (mouse_ == Mouse::Held) {
    // The event list always has a release right after a press, if anything.
    if (next_ == events_.size()) throw ProgramEnd{ExitLeft};
    machine.mouse.SetButtons(0);
    mouse_ = Mouse::Idle;
    ++next_;
    return;
  }
  // One event a wait: a new one only when the program reads the keyboard and nothing waits.
  if (kind == PollKind::Mouse || !machine.keyboard.Empty()) return;
  if (next_ == events_.size()) throw ProgramEnd{ExitLeft};
  Deliver(machine, events_[next_++]);
}

void HeadlessHost::Deliver(Machine& machine, const InputEvent& event) {
  if (event.key) machine.keyboard.Push(*event.key);
  if (event.mouse == MouseAction::None || !machine.mouse.Installed()) return;
  machine.mouse.MoveTo(DriverUnitsPerCell * (event.column - 1), DriverUnitsPerCell * (event.row - 1));
  switch (event.mouse) {
    case MouseAction::Click:
      machine.mouse.SetButtons(event.buttons);
      mouse_ = Mouse::ClickDelivered;
      break;
    case MouseAction::Press:
      machine.mouse.SetButtons(event.buttons);
      mouse_ = Mouse::PressDelivered;
      break;
    default:
      machine.mouse.SetButtons(0);
      break;
  }
}

}  // namespace magazin
