// The terminal host: the reader in the terminal it was started from, through /dev/tty.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/terminal/input_decoder.h"
#include "host/terminal/poll_pacer.h"
#include "host/terminal/screen_encoder.h"
#include "host/terminal/screen_frame.h"
#include "host/session.h"
#include "platform/machine.h"

namespace magazin {

class TerminalHost : public SessionHost {
 public:
  struct Settings {
    TerminalCaps caps;
    bool mouse = true;  // mouse reports on, for the machine's mouse driver
  };

  // Opens /dev/tty and installs the signal handlers; the terminal itself is changed only at the
  // first poll. Without a terminal, the German reason.
  static std::variant<std::unique_ptr<TerminalHost>, std::string> Open(const Settings& settings);
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Moves the terminal's input into the machine, shows a changed screen, and sleeps while
  // nothing is pending. Ctrl-C ends the run with status 130.
  void Poll(Machine& machine, PollKind kind) override;

  // Leaves the terminal exactly as it was found and gives up /dev/tty; main calls it before it
  // prints anything. Calling it again does nothing.
  void Restore() override;

 private:
  TerminalHost(int fd, const termios& original, const Settings& settings);

  void SetUp();
  void LeaveTerminal();
  void Suspend();
  [[noreturn]] void HangUp();
  void HandleSignals();
  void Pump();
  void Deliver(const TerminalInput& input);
  void Present(const Machine& machine);
  void Wait();
  void Write(std::string_view bytes);
  void ReadSize();

  // The change counters of what a frame shows, as of the frame on the terminal.
  struct Counters {
    std::uint64_t video = 0, bios = 0, dac = 0, mouse = 0;
    bool operator==(const Counters&) const = default;
  };

  int fd_;
  termios original_;
  TerminalCaps caps_;
  bool mouse_;
  bool set_up_ = false;
  bool restored_ = false;
  bool asked_synchronized_output_ = false;
  int columns_ = ScreenColumns, rows_ = ScreenRows;
  InputDecoder decoder_;
  PollPacer pacer_;
  std::optional<ScreenFrame> shown_;  // none: the terminal's contents are unknown
  Counters shown_counters_;
  std::uint16_t reported_buttons_ = 0;  // as the terminal last reported them
  std::uint16_t ignored_buttons_ = 0;   // pressed outside the screen; not passed on until let go
  std::int64_t last_input_ms_ = 0;
};

}  // namespace magazin
