// The terminal's input as the PC's keyboard and mouse: bytes and elapsed time in, key reads and
// mouse reports out.
#include "host/terminal/input_decoder.h"

#include <algorithm>
#include <charconv>

#include "platform/code_page_437.h"
#include "platform/mouse_driver.h"

namespace magazin {

namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr std::uint8_t CtrlC = 0x03;
constexpr std::uint8_t CtrlZ = 0x1A;
constexpr std::uint8_t Bel = 0x07;
constexpr std::uint8_t Can = 0x18;
// Longer parameter strings than this are no sequence we answer; they are read to the end and dropped.
constexpr std::size_t MaxSequence = 32;

bool IsParameter(std::uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinal(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The numbers of a parameter string like "1;5" (a missing number is 0); sub-parameters after
// a colon are skipped.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = std::min(text.find(';', start), text.size());
    std::string_view field = text.substr(start, end - start);
    field = field.substr(0, std::min(field.find(':'), field.size()));
    int value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value);
    numbers.push_back(value);
    if (end == text.size()) break;
    start = end + 1;
  }
  return numbers;
}

// The decoded code point of a UTF-8 text of one character.
std::uint32_t CodePoint(std::string_view utf8) {
  if (utf8.empty()) return 0;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(utf8[i]); };
  if (byte(0) < 0x80) return byte(0);
  int length = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : 2;
  std::uint32_t value = byte(0) & (0x7F >> length);
  for (int i = 1; i < length && static_cast<std::size_t>(i) < utf8.size(); ++i) value = value << 6 | (byte(i) & 0x3F);
  return value;
}

// The key a CSI sequence ending in '~' stands for: its first number, as xterm, the Linux console
// and rxvt send them. 0 for none the PC keyboard has.
std::uint8_t TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return scan::Home;
    case 2:
      return scan::Insert;
    case 3:
      return scan::Delete;
    case 4:
    case 8:
      return scan::End;
    case 5:
      return scan::PageUp;
    case 6:
      return scan::PageDown;
    default:
      break;
  }
  if (number >= 11 && number <= 15) return static_cast<std::uint8_t>(scan::F1 + number - 11);      // F1-F5
  if (number >= 17 && number <= 21) return static_cast<std::uint8_t>(scan::F1 + 5 + number - 17);  // F6-F10
  return 0;
}

// The key of a final byte that CSI and SS3 both use: cursor keys, Home, End, F1-F4.
std::uint8_t LetterKey(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return scan::Up;
    case 'B':
      return scan::Down;
    case 'C':
      return scan::Right;
    case 'D':
      return scan::Left;
    case 'H':
      return scan::Home;
    case 'F':
      return scan::End;
    case 'P':
      return scan::F1;
    case 'Q':
      return scan::F1 + 1;
    case 'R':
      return scan::F1 + 2;
    case 'S':
      return scan::F1 + 3;
    default:
      return 0;
  }
}

}  // namespace

TerminalInput KeyInput(KeyRead key) { return {TerminalInput::Kind::Key, std::move(key)}; }

TerminalInput MouseInput(int column, int row, std::uint16_t buttons) {
  return {TerminalInput::Kind::Mouse, {}, column, row, buttons};
}

TerminalInput WheelInput(int column, int row, std::uint16_t buttons, bool toward_end) {
  return {TerminalInput::Kind::Wheel, {}, column, row, buttons, toward_end};
}

TerminalInput ControlInput(TerminalInput::Kind kind) { return {kind, {}}; }

InputDecoder::InputDecoder(bool utf8) : utf8_(utf8) {
  for (int code = 0x80; code <= 0xFF; ++code) {
    upper_half_[code - 0x80] = CodePoint(Cp437Character(static_cast<std::uint8_t>(code)));
  }
}

std::vector<TerminalInput> InputDecoder::Feed(std::string_view bytes) {
  std::vector<TerminalInput> out;
  for (char c : bytes) Byte(static_cast<std::uint8_t>(c), out);
  if (!bytes.empty()) waited_ms_ = 0;
  return out;
}

std::vector<TerminalInput> InputDecoder::Elapse(int elapsed_ms) {
  std::vector<TerminalInput> out;
  if (state_ != State::Escape && state_ != State::StringEscape) return out;
  waited_ms_ += std::max(elapsed_ms, 0);
  if (waited_ms_ < EscapeTimeoutMs) return out;
  // Nothing followed the ESC: it was the key. An unfinished string before it is dropped.
  state_ = State::Ground;
  out.push_back(KeyInput(OrdinaryKey(key::Escape)));
  return out;
}

int InputDecoder::EscapeWaitMs() const {
  if (state_ != State::Escape && state_ != State::StringEscape) return -1;
  return std::max(EscapeTimeoutMs - waited_ms_, 0);
}

void InputDecoder::StartSequence(State state) {
  state_ = state;
  sequence_.clear();
}

void InputDecoder::Byte(std::uint8_t byte, std::vector<TerminalInput>& out) {
  switch (state_) {
    case State::Ground:
      Ground(byte, out);
      return;

    case State::Escape:
      if (byte == '[') return StartSequence(State::Csi);
      if (byte == 'O') return StartSequence(State::Ss3);
      // OSC, DCS, APC, PM, SOS: strings some terminals send unasked, or in answer to a query a
      // shell sent before the reader started.
      if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') return StartSequence(State::String);
      if (byte == Esc) {
        // Esc pressed twice: the first is a key, the second may still begin a sequence.
        out.push_back(KeyInput(OrdinaryKey(key::Escape)));
        return;
      }
      state_ = State::Ground;
      // Ctrl-C and Ctrl-Z work whatever came before them; any other key after ESC is Alt with
      // that key, which the PC program has no use for.
      if (byte == CtrlC || byte == CtrlZ) Ground(byte, out);
      return;

    case State::Csi:
      if (sequence_.empty() && byte == '[') return StartSequence(State::LinuxFunctionKey);
      if (IsParameter(byte) || IsIntermediate(byte)) {
        if (sequence_.size() <= MaxSequence) sequence_ += static_cast<char>(byte);
        return;
      }
      if (IsFinal(byte)) {
        state_ = State::Ground;
        if (sequence_.size() <= MaxSequence) FinishCsi(byte, out);
        return;
      }
      // Not part of a sequence: the sequence is dropped and the byte read afresh.
      state_ = State::Ground;
      Byte(byte, out);
      return;

    case State::LinuxFunctionKey:
      // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
      state_ = State::Ground;
      if (byte >= 'A' && byte <= 'E') {
        out.push_back(KeyInput(ExtendedKey(static_cast<std::uint8_t>(scan::F1 + byte - 'A'))));
      } else if (!IsFinal(byte)) {
        Byte(byte, out);
      }
      return;

    case State::Ss3:
      if (IsParameter(byte)) {
        if (sequence_.size() <= MaxSequence) sequence_ += static_cast<char>(byte);
        return;
      }
      state_ = State::Ground;
      if (IsFinal(byte)) {
        FinishSs3(byte, out);
      } else {
        Byte(byte, out);
      }
      return;

    case State::X10Mouse:
      // Three raw bytes, each 32 more than its value: buttons, column, row.
      sequence_ += static_cast<char>(byte);
      if (sequence_.size() == 3) {
        state_ = State::Ground;
        int code = static_cast<std::uint8_t>(sequence_[0]) - 32;
        int column = static_cast<std::uint8_t>(sequence_[1]) - 32;
        int row = static_cast<std::uint8_t>(sequence_[2]) - 32;
        MouseReport(code, column, row, (code & 3) == 3 && (code & (32 | 64)) == 0, false, out);
      }
      return;

    case State::String:
      if (byte == Bel || byte == Can) {
        state_ = State::Ground;
      } else if (byte == Esc) {
        state_ = State::StringEscape;
      } else if (byte == CtrlC || byte == CtrlZ) {
        state_ = State::Ground;
        Ground(byte, out);
      }
      return;

    case State::StringEscape:
      // ESC \ ends the string; any other ESC begins a new sequence and the string is dropped.
      if (byte == '\\') {
        state_ = State::Ground;
        return;
      }
      state_ = State::Escape;
      Byte(byte, out);
      return;

    case State::Utf8:
      if ((byte & 0xC0) != 0x80) {
        // A broken character is dropped; the byte is read afresh.
        state_ = State::Ground;
        Byte(byte, out);
        return;
      }
      code_point_ = code_point_ << 6 | (byte & 0x3F);
      if (--continuation_bytes_ == 0) {
        state_ = State::Ground;
        Character(code_point_, out);
      }
      return;
  }
}

void InputDecoder::Ground(std::uint8_t byte, std::vector<TerminalInput>& out) {
  switch (byte) {
    case Esc:
      state_ = State::Escape;
      waited_ms_ = 0;
      return;
    case CtrlC:
      out.push_back(ControlInput(TerminalInput::Kind::Interrupt));
      return;
    case CtrlZ:
      out.push_back(ControlInput(TerminalInput::Kind::Suspend));
      return;
    case '\r':
    case '\n':
      out.push_back(KeyInput(OrdinaryKey(key::Enter)));
      return;
    case 0x7F:
    case 0x08:
      // Backspace, as terminals send it either way.
      out.push_back(KeyInput(OrdinaryKey(key::Backspace)));
      return;
    case 0x00:
      return;  // Ctrl-Space; the PC gives it as an extended key nothing here reads
    default:
      break;
  }
  if (byte < 0x80) {
    out.push_back(KeyInput(OrdinaryKey(byte)));
    return;
  }
  if (!utf8_) {
    Character(byte, out);
    return;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    continuation_bytes_ = 1;
    code_point_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    continuation_bytes_ = 2;
    code_point_ = byte & 0x0F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    continuation_bytes_ = 3;
    code_point_ = byte & 0x07;
  } else {
    return;  // not the first byte of a character
  }
  state_ = State::Utf8;
}

void InputDecoder::Character(std::uint32_t code_point, std::vector<TerminalInput>& out) {
  // The PC's keyboard gives characters in code page 437; one that is not in it cannot be typed.
  for (std::size_t i = 0; i < upper_half_.size(); ++i) {
    if (upper_half_[i] == code_point) {
      out.push_back(KeyInput(OrdinaryKey(static_cast<std::uint8_t>(0x80 + i))));
      return;
    }
  }
}

void InputDecoder::FinishCsi(std::uint8_t final_byte, std::vector<TerminalInput>& out) {
  std::string_view text = sequence_;
  char marker = 0;
  if (!text.empty() && text[0] >= '<' && text[0] <= '?') {
    marker = text[0];
    text.remove_prefix(1);
  }
  std::size_t intermediates = text.find_first_of(" !\"#$%&'()*+,-./");
  std::string_view parameters = text.substr(0, std::min(intermediates, text.size()));
  std::string_view intermediate = intermediates == std::string_view::npos ? "" : text.substr(intermediates);
  std::vector<int> numbers = Numbers(parameters);

  if (marker == '<' && (final_byte == 'M' || final_byte == 'm') && numbers.size() == 3 && intermediate.empty()) {
    // SGR mouse report: CSI < buttons ; column ; row M, or m for a release.
    MouseReport(numbers[0], numbers[1], numbers[2], final_byte == 'm', true, out);
    return;
  }
  if (marker == '?' && intermediate == "$" && final_byte == 'y') {
    // DECRPM, the answer to our DECRQM: 1 set, 2 reset; both mean the mode is known.
    if (numbers.size() == 2 && numbers[0] == 2026 && (numbers[1] == 1 || numbers[1] == 2)) {
      out.push_back(ControlInput(TerminalInput::Kind::SynchronizedOutput));
    }
    return;
  }
  if (marker != 0 || !intermediate.empty()) return;  // device attributes and other answers

  // Focus reports: CSI I as the terminal gets the focus, CSI O as it loses it.
  if ((final_byte == 'I' || final_byte == 'O') && parameters.empty()) {
    out.push_back(ControlInput(final_byte == 'I' ? TerminalInput::Kind::FocusIn : TerminalInput::Kind::FocusOut));
    return;
  }

  if (final_byte == 'M') {
    if (parameters.empty()) {
      // X10 mouse report: three raw bytes follow.
      StartSequence(State::X10Mouse);
    } else if (numbers.size() == 3) {
      // rxvt's decimal form: CSI buttons+32 ; column ; row M.
      int code = numbers[0] - 32;
      MouseReport(code, numbers[1], numbers[2], (code & 3) == 3 && (code & (32 | 64)) == 0, false, out);
    }
    return;
  }
  if (final_byte == '~') {
    if (std::uint8_t scan_code = TildeKey(numbers[0])) out.push_back(KeyInput(ExtendedKey(scan_code)));
    return;
  }
  // CSI R is a cursor position report, never F3: xterm's F3 with a modifier looks just like
  // one, and the modified key is no loss.
  if (final_byte == 'R') return;
  // Modifiers (CSI 1;5A is Ctrl-Up) are accepted and left out: the PC program reads the plain key.
  if (std::uint8_t scan_code = LetterKey(final_byte)) out.push_back(KeyInput(ExtendedKey(scan_code)));
}

void InputDecoder::FinishSs3(std::uint8_t final_byte, std::vector<TerminalInput>& out) {
  if (final_byte == 'M') {
    out.push_back(KeyInput(OrdinaryKey(key::Enter)));  // Enter on the keypad in application mode
    return;
  }
  if (std::uint8_t scan_code = LetterKey(final_byte)) out.push_back(KeyInput(ExtendedKey(scan_code)));
}

void InputDecoder::MouseReport(int code, int column, int row, bool released, bool sgr,
                               std::vector<TerminalInput>& out) {
  // Terminals number the buttons left 0, middle 1, right 2; the driver's word has right in
  // bit 1 and middle in bit 2.
  constexpr std::uint16_t ButtonBit[] = {LeftButton, MiddleButton, RightButton, 0};
  const int button = code & 3;
  const bool motion = (code & 32) != 0;
  const bool wheel_or_extra = (code & (64 | 128)) != 0;
  if (wheel_or_extra) {
    // Buttons 64 and 65 are a notch of the wheel up and down; the wheel turned sideways and
    // buttons beyond the third only move the pointer.
    if ((code & (32 | 128)) == 0 && button <= 1) {
      out.push_back(WheelInput(column, row, held_buttons_, button == 1));
      return;
    }
  } else if (motion) {
    // Motion with no button held tells us nothing is held, whatever release we missed.
    if (button == 3) held_buttons_ = 0;
  } else if (released) {
    // An SGR release names its button; the X10 form cannot, so it releases them all.
    held_buttons_ = sgr ? static_cast<std::uint16_t>(held_buttons_ & ~ButtonBit[button]) : 0;
  } else {
    held_buttons_ = static_cast<std::uint16_t>(held_buttons_ | ButtonBit[button]);
  }
  out.push_back(MouseInput(column, row, held_buttons_));
}

}  // namespace magazin
