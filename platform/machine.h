// The emulated PC as the program sees it: video memory, BIOS video, DAC, DOS, keyboard, mouse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios_video.h"
#include "platform/dac.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/program_end.h"
#include "platform/video_memory.h"

namespace magazin {

class Machine;

enum class PollKind { Keyboard, Mouse };

// A host gets control each time the program polls for input: the key read and INT 33h
// function 3. There it moves what the world delivered into the keyboard and the mouse driver,
// shows a changed screen, and may wait until something comes.
class InputHost {
 public:
  virtual ~InputHost() = default;
  virtual void Poll(Machine& machine, PollKind kind) = 0;
};

// The change counters of everything a picture of the screen shows: video memory, the BIOS's
// mode, glyphs and palette registers, the DAC and the mouse pointer, and which machine they are
// of (a shelf runs each issue on a machine of its own, in the same host). Equal stamps, equal
// pictures.
struct DisplayStamp {
  std::uint64_t video = 0, bios = 0, dac = 0, mouse = 0;
  std::uint64_t machine = 0;
  bool operator==(const DisplayStamp&) const = default;
};

struct MachineConfig {
  std::shared_ptr<Volume> volume;           // drive C:, whose root is also the current directory; none: empty
  std::vector<std::uint8_t> environment;    // see BuildEnvironmentBlock
  bool mouse_installed = true;
  RomFont rom_font{};                        // the BIOS's 8 x 16 glyphs
  TextMode text_mode{};                     // how the text files are read
};

class Machine {
  // First, so that it is in place before the BIOS loads it.
  RomFont rom_font_;
  std::uint64_t serial_;  // this machine's number: no two machines of a run share one

 public:
  explicit Machine(MachineConfig config);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void SetHost(InputHost* host) { host_ = host; }

  // The non-blocking key read.
  KeyRead ReadKey();
  // INT 33h. Without a driver nothing is called and the registers stay as they are.
  void Int33(MouseRegisters& regs);
  // OUT to an I/O port; only the DAC's ports are wired.
  void Out(std::uint16_t port, std::uint8_t value);

  // Console output through DOS and the BIOS teletype: characters in the current text colour at
  // the cursor, which moves on; CR and LF move it, the screen scrolls at its last row. Whatever
  // is written is also kept in the transcript that main prints when the run ends.
  void ConsoleSetColour(std::uint8_t attribute) { console_attribute_ = attribute; }
  // Blanks in the text colour over the rows of the current mode; the cursor to the top left.
  void ConsoleClear();
  void ConsoleWrite(std::string_view text);
  void ConsoleNewLine() { ConsoleWrite("\r\n"); }
  const std::string& ConsoleTranscript() const { return transcript_; }

  DisplayStamp Stamp() const { return {video.Changes(), bios.Changes(), dac.Changes(), mouse.Changes(), serial_}; }

  // INT 21h function 4Ch: files closed, back to DOS.
  [[noreturn]] void Terminate(ProgramEnd end);

  VideoMemory video;
  Dac dac;
  BiosVideo bios;
  Dos dos;
  Keyboard keyboard;
  MouseDriver mouse;

 private:
  void TeletypeOut(std::uint8_t code);

  InputHost* host_ = nullptr;
  std::uint8_t console_attribute_ = 0x07;
  std::string transcript_;
};

}  // namespace magazin
