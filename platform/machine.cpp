// The emulated PC as the program sees it: video memory, BIOS video, DAC, DOS, keyboard, mouse.
#include "platform/machine.h"

#include <atomic>

#include "platform/program_end.h"
#include "volume/memory_tree.h"

namespace magazin {

namespace {

// Each machine's number, so that no stamp of one equals a stamp of another.
std::atomic<std::uint64_t> machines_made{0};

}  // namespace

Machine::Machine(MachineConfig config)
    : rom_font_(config.rom_font),
      serial_(++machines_made),
      bios(video, dac, rom_font_),
      // Without a drive given, an empty one: nothing to find, nothing to open.
      dos(config.volume != nullptr ? std::move(config.volume) : std::make_shared<MemoryTree>(),
          std::move(config.environment)),
      mouse(config.mouse_installed) {
  dos.SetLineFeedEnds(config.text_mode.line_feed_ends);
  dos.SetUtf8(config.text_mode.utf8);
}

KeyRead Machine::ReadKey() {
  if (host_ != nullptr) host_->Poll(*this, PollKind::Keyboard);
  return keyboard.Pop();
}

void Machine::Int33(MouseRegisters& regs) {
  if (!mouse.Installed()) return;
  if (regs.ax == mouse_function::State && host_ != nullptr) host_->Poll(*this, PollKind::Mouse);
  mouse.Int33(regs);
}

void Machine::Out(std::uint16_t port, std::uint8_t value) {
  if (port == DacWriteIndexPort) dac.WriteIndex(value);
  if (port == DacDataPort) dac.WriteData(value);
}

void Machine::ConsoleClear() {
  video.FillWords(0, bios.Rows() * RowBytes, static_cast<std::uint16_t>(console_attribute_ << 8 | ' '));
  bios.SetCursorPosition(0, 0);
}

void Machine::ConsoleWrite(std::string_view text) {
  transcript_ += text;
  for (char c : text) TeletypeOut(static_cast<std::uint8_t>(c));
}

void Machine::TeletypeOut(std::uint8_t code) {
  int row = bios.CursorRow();
  int column = bios.CursorColumn();
  if (code == '\r') {
    column = 0;
  } else if (code == '\n') {
    ++row;
  } else {
    video.WriteWord(CellOffset(row + 1, column + 1), static_cast<std::uint16_t>(console_attribute_ << 8 | code));
    if (++column == ScreenColumns) {
      column = 0;
      ++row;
    }
  }
  if (row >= bios.Rows()) {
    // Scroll the rows of the mode up by one; the new last row is blank.
    for (int offset = 0; offset < (bios.Rows() - 1) * RowBytes; ++offset) {
      video.WriteByte(offset, video.ReadByte(offset + RowBytes));
    }
    for (int c = 1; c <= ScreenColumns; ++c) {
      video.WriteWord(CellOffset(bios.Rows(), c), static_cast<std::uint16_t>(console_attribute_ << 8 | ' '));
    }
    row = bios.Rows() - 1;
  }
  bios.SetCursorPosition(row, column);
}

void Machine::Terminate(ProgramEnd end) {
  dos.CloseAll();
  end.by_program = true;
  throw end;
}

}  // namespace magazin
