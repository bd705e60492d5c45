// The headless host: events from a list, one per wait for input; the run stops when they end.
#pragma once

#include <cstddef>
#include <vector>

#include "host/headless/events.h"
#include "session/input_pacer.h"
#include "platform/machine.h"

namespace magazin {

class HeadlessHost : public InputHost {
 public:
  explicit HeadlessHost(std::vector<InputEvent> events) : events_(std::move(events)) {}

  // The events are what arrives: where a live host would sleep, the next one comes, and when
  // none is left the run stops (a ProgramEnd with status 0).
  void Poll(Machine& machine, PollKind kind) override;

  std::size_t Delivered() const { return next_; }

 private:
  void Arrive(const Machine& machine, const InputEvent& event);

  std::vector<InputEvent> events_;
  std::size_t next_ = 0;
  InputPacer pacer_;
};

}  // namespace magazin
