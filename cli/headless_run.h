// A headless run as the session drives it: the events' host, and the last screen written out.
#pragma once

#include <string>
#include <vector>

#include "host/headless/events.h"
#include "host/headless/headless_host.h"
#include "session/session.h"

namespace magazin {

// Where the last screen goes; an empty path is not written, "-" is standard output.
struct ScreenOutputs {
  std::string dump_file;        // the 4480 bytes of video memory
  std::string text_file;        // 28 lines of UTF-8
  std::string screenshot_file;  // the 720 x 400 picture as PNG
};

class HeadlessRun final : public SessionHost {
 public:
  HeadlessRun(std::vector<InputEvent> events, ScreenOutputs outputs)
      : events_(std::move(events)), outputs_(std::move(outputs)) {}

  void Poll(Machine& machine, PollKind kind) override { events_.Poll(machine, kind); }
  // Writes every output asked for, even when one fails; false if any did.
  bool WriteEnd(const Machine& machine) override;

 private:
  HeadlessHost events_;
  ScreenOutputs outputs_;
};

}  // namespace magazin
