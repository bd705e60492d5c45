// The terminal host: the reader in the terminal it was started from, through /dev/tty.
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "session/live_input.h"
#include "host/terminal/input_decoder.h"
#include "host/terminal/screen_encoder.h"
#include "host/terminal/screen_frame.h"
#include "host/terminal/viewport.h"
#include "session/session.h"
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

  // Moves the terminal's input into the machine, shows a changed screen (on a terminal with
  // fewer rows, a window of it), and sleeps while nothing is pending. While the terminal is too
  // small even for a window, keys and clicks are read and thrown away. Ctrl-C ends the run with
  // status 130. Once the terminal has hung up, nothing more is read, written or waited for, and
  // the program is led out as the reader leaves it.
  void Poll(Machine& machine, PollKind kind) override;

  // When set, called each time the host is about to sleep until the terminal or a signal wakes
  // it, so that a test can send the next input. It may throw.
  void SetBeforeWait(std::function<void()> before_wait) { before_wait_ = std::move(before_wait); }

  // Leaves the terminal exactly as it was found and gives up /dev/tty; main calls it before it
  // prints anything. Calling it again does nothing.
  void Restore() override;
  bool LeadingOut() const override { return input_.LeadingOut(); }

 private:
  TerminalHost(int fd, const termios& original, const Settings& settings);

  void SetUp();
  void LeaveTerminal();
  void Suspend();
  void HangUp();
  void HandleSignals();
  void Pump(const Machine& machine);
  void Deliver(const Machine& machine, const TerminalInput& input);
  PointerPlace PlaceOnScreen(int column, int row) const;
  void Present(const Machine& machine);
  void Wait();
  void Write(std::string_view bytes);
  void ReadSize();

  int fd_;
  termios original_;
  TerminalCaps caps_;
  bool mouse_;
  std::function<void()> before_wait_;
  bool set_up_ = false;
  bool restored_ = false;
  bool hung_up_ = false;  // the terminal is gone
  bool asked_synchronized_output_ = false;
  int columns_ = ScreenColumns, rows_ = ScreenRows;
  InputDecoder decoder_;
  LiveInput input_;
  std::optional<ScreenFrame> shown_;  // none: the terminal's contents are unknown
  EncoderState encoder_state_;        // what the last frame left the terminal's attributes and cursor
  DisplayStamp shown_stamp_;    // of the frame on the terminal
  int shown_first_ = 1;         // the window's first row in that frame
  bool shown_pointer_ = false;  // whether that frame has the pointer
  int window_first_ = 1;        // the screen's row at the top of a terminal with fewer rows
  bool viewer_shown_ = false;   // the screen last presented was the viewer's
  bool prompt_shown_ = false;   // and it showed the search prompt
  // The help is up: the window shows it from its top, and goes back to where it was once it is gone.
  bool help_shown_ = false;
  int window_before_help_ = 1;
  // The moves of the window that keys in an article make, told once the viewer has acted on
  // them from the screen before them and after, and made in the frame that shows what they did.
  std::vector<KeyRead> window_keys_;
  std::optional<VideoMemory> before_keys_;
  std::vector<ArticleMove> window_moves_;
  // The terminal has said where the mouse is since it last lost the focus: till then the
  // driver's pointer is not drawn, as it would stand where the mouse is not.
  bool pointer_known_ = false;
  std::int64_t last_input_ms_ = 0;
  bool input_ready_ = false;  // the last wait found input to read
};

}  // namespace magazin
