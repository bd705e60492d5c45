// When the terminal host hands the program what the terminal sent, and when a poll may sleep.
#include "host/terminal/poll_pacer.h"

namespace magazin {

void PollPacer::AddKey(KeyRead key) {
  Entry entry;
  entry.is_key = true;
  entry.key = std::move(key);
  queue_.push_back(std::move(entry));
}

void PollPacer::AddMouse(const DriverReport& state) {
  if (!mouse_installed_) return;
  const bool move = state.buttons == newest_buttons_;
  newest_buttons_ = state.buttons;
  if (move && !queue_.empty() && !queue_.back().is_key && queue_.back().move) {
    queue_.back().mouse = state;
    return;
  }
  Entry entry;
  entry.mouse = state;
  entry.move = move;
  queue_.push_back(std::move(entry));
}

void PollPacer::TakeKeys(Handover& handover) {
  while (!queue_.empty() && queue_.front().is_key) {
    handover.keys.push_back(std::move(queue_.front().key));
    queue_.pop_front();
  }
}

void PollPacer::TakeMouse(Handover& handover) {
  handover.mouse = queue_.front().mouse;
  queue_.pop_front();
}

PollPacer::Handover PollPacer::Take(PollKind kind) {
  Handover handover;
  TakeKeys(handover);
  if (queue_.empty()) return handover;
  if (kind == PollKind::Mouse && reported_ && !key_taken_) {
    TakeMouse(handover);
    reported_ = false;
    TakeKeys(handover);
  } else if (kind == PollKind::Keyboard && MouseUnread()) {
    // Nobody reads the driver: its states need not wait for a report.
    while (!queue_.empty()) {
      TakeMouse(handover);
      TakeKeys(handover);
    }
  }
  return handover;
}

bool PollPacer::MayWait(PollKind kind, bool keyboard_empty) const {
  if (kind == PollKind::Keyboard) return keyboard_empty && queue_.empty();
  // After a key read that took a key, the program acts on it once this poll returns. A key
  // still in the keyboard buffer is no reason to stay awake: it waits for the next key read,
  // and the program may be waiting for a button to be let go first.
  return queue_.empty() && reported_ && !key_taken_;
}

void PollPacer::Leave(PollKind kind, bool keyboard_empty) {
  if (kind == PollKind::Mouse) {
    reported_ = true;
    key_taken_ = false;
    key_reads_in_a_row_ = 0;
  } else {
    key_taken_ = !keyboard_empty;
    ++key_reads_in_a_row_;
  }
}

}  // namespace magazin
