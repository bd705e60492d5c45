// The headless host: events from a list, one per wait for input; the run stops when they end.
#pragma once

#include <cstddef>
#include <vector>

#include "host/headless/events.h"
#include "platform/machine.h"

namespace magazin {

class HeadlessHost : public InputHost {
 public:
  explicit HeadlessHost(std::vector<InputEvent> events) : events_(std::move(events)) {}

  // Delivers the next event when the program waits for input with nothing pending, and stops
  // the run (a ProgramEnd with status 0) when there is none left.
  void Poll(Machine& machine, PollKind kind) override;

  std::size_t Delivered() const { return next_; }

 private:
  enum class Mouse { Idle, ClickDelivered, ClickReported, PressDelivered, Held };

  void Deliver(Machine& machine, const InputEvent& event);

  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
  Mouse mouse_ = Mouse::Idle;
};

}  // namespace magazin
