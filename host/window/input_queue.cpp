// The window's input on its way to the machine: keys, the pointer and the buttons, handed over
// as the program polls, so that it sees every button change, and the host knows when it may wait.
#include "host/window/input_queue.h"

namespace magazin {

void InputQueue::Key(KeyRead key) {
  if (!closing_) keys_.push_back(std::move(key));
}

void InputQueue::Pointer(int x_driver, int y_driver) {
  if (closing_) return;
  latest_ = pointer_ = Place{x_driver, y_driver};
}

void InputQueue::Buttons(std::uint16_t buttons) {
  if (closing_ || buttons == last_buttons_) return;
  // The change is reported where it happened; a move after it follows once it is handed over.
  changes_.push_back({latest_, buttons});
  pointer_.reset();
  last_buttons_ = buttons;
}

void InputQueue::Close() {
  closing_ = true;
  keys_.clear();
  changes_.clear();
  pointer_.reset();
}

void InputQueue::BeginPoll(PollKind kind) {
  previous_poll_ = poll_;
  poll_ = kind;
  handed_change_ = false;
  key_was_read_ = key_read_;
  key_read_ = false;
}

void InputQueue::Deliver(Machine& machine) {
  while (!keys_.empty()) {
    machine.keyboard.Push(std::move(keys_.front()));
    keys_.pop_front();
  }
  key_read_ = poll_ == PollKind::Keyboard && !machine.keyboard.Empty();
  if (!machine.mouse.Installed()) {
    changes_.clear();
    pointer_.reset();
  }
  if (closing_) {
    DeliverClose(machine);
    key_read_ = poll_ == PollKind::Keyboard && !machine.keyboard.Empty();
    return;
  }
  // One change a poll: the next waits until function 3 has reported this one.
  if (poll_ == PollKind::Mouse && !changes_.empty() && !handed_change_) {
    const ButtonChange change = changes_.front();
    changes_.pop_front();
    if (change.at) machine.mouse.MoveTo(change.at->x, change.at->y);
    machine.mouse.SetButtons(change.buttons);
    handed_change_ = true;
  } else if (changes_.empty() && pointer_ && !handed_change_) {
    machine.mouse.MoveTo(pointer_->x, pointer_->y);
    pointer_.reset();
  }
}

void InputQueue::DeliverClose(Machine& machine) {
  if (!machine.mouse.Installed()) {
    if (poll_ == PollKind::Keyboard && machine.keyboard.Empty()) machine.keyboard.Push(OrdinaryKey(27));
    return;
  }
  if (poll_ != PollKind::Mouse || handed_change_) return;
  // Row 1, column 1; pressed and let go in turn, so that every wait sees a new click.
  machine.mouse.MoveTo(0, 0);
  machine.mouse.SetButtons(machine.mouse.Buttons() != 0 ? 0 : LeftButton);
  handed_change_ = true;
}

bool InputQueue::MayWait(const Machine& machine) const {
  if (closing_ || handed_change_ || !keys_.empty() || !changes_.empty() || pointer_) return false;
  if (poll_ == PollKind::Mouse && key_was_read_) return false;
  if (machine.keyboard.Empty()) return true;
  // The program waits for the buttons alone (polls of function 3 with no key read between, a
  // button down), and reads the key only after they are let go.
  return poll_ == PollKind::Mouse && previous_poll_ == PollKind::Mouse && machine.mouse.Buttons() != 0;
}

}  // namespace magazin
