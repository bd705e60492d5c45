// The one set of rules by which every host hands the reader's input to the program at its polls.
#include "session/input_pacer.h"

#include <algorithm>

#include "program/core/look.h"

namespace magazin {

void InputPacer::AddKey(KeyRead key) {
  Entry entry;
  entry.is_key = true;
  entry.key = std::move(key);
  Add(std::move(entry));
}

void InputPacer::AddMouse(int x_driver, int y_driver, std::uint16_t buttons) {
  Entry entry;
  entry.x_driver = x_driver;
  entry.y_driver = y_driver;
  entry.buttons = buttons;
  Add(std::move(entry));
}

void InputPacer::AddMouseWithKey(int x_driver, int y_driver, std::uint16_t buttons) {
  const bool after_key = !queue_.empty() && queue_.back().is_key;
  AddMouse(x_driver, y_driver, buttons);
  if (after_key && !queue_.back().is_key) queue_.back().with_key = true;
}

void InputPacer::Add(Entry entry) {
  if (closing_) return;
  if (!entry.is_key) {
    entry.move = entry.buttons == newest_buttons_;
    newest_buttons_ = entry.buttons;
    if (entry.move && !entry.with_key && !queue_.empty()) {
      Entry& last = queue_.back();
      if (!last.is_key && last.move && !last.with_key) {
        last.x_driver = entry.x_driver;
        last.y_driver = entry.y_driver;
        return;
      }
    }
  }
  queue_.push_back(std::move(entry));
}

void InputPacer::Close() {
  closing_ = true;
  queue_.clear();
}

void InputPacer::PushKeys(Machine& machine) {
  while (!queue_.empty() && queue_.front().is_key) {
    machine.keyboard.Push(std::move(queue_.front().key));
    queue_.pop_front();
  }
}

void InputPacer::HandMouse(Machine& machine) {
  const Entry& entry = queue_.front();
  machine.mouse.MoveTo(entry.x_driver, entry.y_driver);
  machine.mouse.SetButtons(entry.buttons);
  queue_.pop_front();
  handed_ = true;
}

bool InputPacer::MayHandMouse(const Machine& machine) const {
  // Waiting for a release, the program reads no key: whatever waits in the buffer must not hold
  // up the release it waits for.
  if (WaitsForRelease()) return true;
  if (!machine.keyboard.Empty()) return false;
  // The state given with the key that the key read has just taken.
  if (queue_.front().with_key) return true;
  return !key_taken_;
}

void InputPacer::Hand(Machine& machine, PollKind kind) {
  if (!machine.mouse.Installed()) {
    std::erase_if(queue_, [](const Entry& entry) { return !entry.is_key; });
  }
  if (closing_) {
    HandClose(machine, kind);
    return;
  }
  PushKeys(machine);
  if (queue_.empty() || handed_) return;
  if (kind == PollKind::Mouse) {
    if (!MayHandMouse(machine)) return;
    HandMouse(machine);
    PushKeys(machine);
  } else if (last_poll_ == PollKind::Keyboard) {
    while (!queue_.empty()) {
      HandMouse(machine);
      PushKeys(machine);
    }
  }
}

void InputPacer::HandClose(Machine& machine, PollKind kind) {
  // Esc, where the close symbol cannot be clicked (no driver, a wait that reads keys alone) or
  // has been and the program waits still (the search prompt takes the click for none of its keys).
  const bool keys_alone = kind == PollKind::Keyboard && last_poll_ == PollKind::Keyboard;
  if (!machine.mouse.Installed() || keys_alone || close_clicked_) {
    if (kind == PollKind::Keyboard && machine.keyboard.Empty()) machine.keyboard.Push(OrdinaryKey(key::Escape));
    if (!machine.mouse.Installed()) return;
  }
  if (kind != PollKind::Mouse || handed_) return;
  machine.mouse.MoveTo(DriverUnitsPerCell * (look::CloseSymbolFirstColumn - 1),
                       DriverUnitsPerCell * (look::CloseSymbolRow - 1));
  const bool press = machine.mouse.Buttons() == 0;
  if (!press) close_clicked_ = close_pressed_;
  close_pressed_ = press;
  machine.mouse.SetButtons(press ? LeftButton : 0);
  handed_ = true;
}

bool InputPacer::MayWait(const Machine& machine, PollKind kind) const {
  if (closing_ || handed_ || !queue_.empty()) return false;
  if (kind == PollKind::Keyboard) return machine.keyboard.Empty();
  // After a key read that took a key, the program acts on it once this poll returns.
  if (key_taken_) return false;
  return machine.keyboard.Empty() || WaitsForRelease();
}

void InputPacer::Leave(const Machine& machine, PollKind kind) {
  if (kind == PollKind::Keyboard) {
    key_taken_ = !machine.keyboard.Empty();
  } else {
    key_taken_ = false;
    reported_buttons_ = machine.mouse.Buttons();
  }
  last_poll_ = kind;
  handed_ = false;
}

}  // namespace magazin
