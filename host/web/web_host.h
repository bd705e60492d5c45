// The web host: the screen on the page's canvas and in its text, the page's keys and pointer
// into the machine, and the program's wait as a promise the page's input resolves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/live_input.h"
#include "session/session.h"
#include "platform/machine.h"
#include "platform/vga_picture.h"

namespace magazin {

// What the page hands over, as page.js queues it: a kind and up to three numbers.
enum class WebEventKind {
  Character = 1,  // a: the Unicode character typed
  Extended = 2,   // a: the scan code of an extended key
  Pointer = 3,    // a, b: the place in the picture's pixels (may lie outside it); c: the buttons held
  Wheel = 4,      // a: 1 toward the end, 0 toward the start
  Open = 5,       // an issue to open in place of the running one: its path comes with web_take_issue
};

struct WebEvent {
  WebEventKind kind;
  int a = 0, b = 0, c = 0;
};

class WebHost final : public SessionHost {
 public:
  // At the end the program's console, in UTF-8, goes to `console`.
  explicit WebHost(std::string& console) : console_(console) {}
  void Poll(Machine& machine, PollKind kind) override;
  bool WriteEnd(const Machine& machine) override;
  std::optional<std::string> NextIssue() override;
  bool LeadingOut() const override { return input_.LeadingOut(); }

 private:
  void Arrive(Machine& machine, const WebEvent& event);
  void Present(const Machine& machine);
  void Pointer(Machine& machine, int x_pixel, int y_pixel, std::uint16_t buttons);

  LiveInput input_;
  Picture picture_;
  std::optional<DisplayStamp> shown_stamp_;
  std::string shown_text_;
  std::string& console_;
};

}  // namespace magazin
