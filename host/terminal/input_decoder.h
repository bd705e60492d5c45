// The terminal's input as the PC's keyboard and mouse: bytes and elapsed time in, key reads and
// mouse reports out. No file descriptor and no clock, so every split and every delay can be tested.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace magazin {

// One thing the terminal said.
struct TerminalInput {
  enum class Kind {
    Key,                 // a key read for the keyboard buffer
    Mouse,               // a mouse report
    Interrupt,           // Ctrl-C: leave at once
    Suspend,             // Ctrl-Z: stop until continued
    SynchronizedOutput,  // the terminal confirmed that it supports synchronized output
    Wheel,               // one notch of the mouse wheel, with the pointer where it was turned
    FocusIn,             // the terminal got the focus (mode 1004)
    FocusOut,            // and lost it: the pointer may be anywhere now
  };
  Kind kind = Kind::Key;
  KeyRead key;                // Key
  int column = 0, row = 0;    // Mouse, Wheel: the terminal cell under the pointer, from 1
  std::uint16_t buttons = 0;  // Mouse, Wheel: the buttons held after this report, in INT 33h bits
  bool toward_end = false;    // Wheel: turned down, toward the end of a text
  bool operator==(const TerminalInput&) const = default;
};

TerminalInput KeyInput(KeyRead key);
TerminalInput MouseInput(int column, int row, std::uint16_t buttons);
TerminalInput WheelInput(int column, int row, std::uint16_t buttons, bool toward_end);
TerminalInput ControlInput(TerminalInput::Kind kind);

// A lone ESC is the Esc key once this long has passed without another byte; a terminal sends the
// bytes of one sequence together, a person cannot type Esc and the next key that fast.
inline constexpr int EscapeTimeoutMs = 25;

class InputDecoder {
 public:
  // `utf8`: the terminal sends UTF-8; otherwise bytes from 80h up are ISO 8859-1.
  explicit InputDecoder(bool utf8 = true);

  // Bytes as they came from the terminal, in any pieces.
  std::vector<TerminalInput> Feed(std::string_view bytes);
  // Time that passed since the last call with no byte arriving.
  std::vector<TerminalInput> Elapse(int elapsed_ms);
  // How much longer a lone ESC waits for the rest of a sequence; -1 when none is waiting.
  int EscapeWaitMs() const;

 private:
  enum class State { Ground, Escape, Csi, LinuxFunctionKey, Ss3, X10Mouse, String, StringEscape, Utf8 };

  void Byte(std::uint8_t byte, std::vector<TerminalInput>& out);
  void Ground(std::uint8_t byte, std::vector<TerminalInput>& out);
  void FinishCsi(std::uint8_t final_byte, std::vector<TerminalInput>& out);
  void FinishSs3(std::uint8_t final_byte, std::vector<TerminalInput>& out);
  void MouseReport(int code, int column, int row, bool released, bool sgr, std::vector<TerminalInput>& out);
  void Character(std::uint32_t code_point, std::vector<TerminalInput>& out);
  void StartSequence(State state);

  bool utf8_;
  State state_ = State::Ground;
  int waited_ms_ = 0;
  std::string sequence_;  // parameter and intermediate bytes of the sequence being read
  std::uint32_t code_point_ = 0;
  int continuation_bytes_ = 0;
  std::uint16_t held_buttons_ = 0;
  // Unicode code points of the code page 437 characters 80h-FFh, for typed letters like ä and ß.
  std::array<std::uint32_t, 128> upper_half_{};
};

}  // namespace magazin
