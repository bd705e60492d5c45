// Start-up of the display: the contents file's name, then text mode, palette, glyphs, colours.
#include "program/display/init_display.h"

#include <array>
#include <string>
#include <vector>

#include "program/core/look.h"
#include "program/core/program_state.h"
#include "program/display/glyph_image.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace magazin {

namespace {

// The path DOS puts behind the environment block: empty when the block has no end mark.
std::string ProgramPath(Program& program) {
  Dos& dos = program.machine.dos;
  std::uint16_t psp = dos.GetPspSegment();
  std::uint16_t environment = dos.ReadMemoryWord(psp, Dos::PspEnvironmentOffset);
  // The variables end with an empty string, followed by the string count 1: 00h 00h 01h 00h.
  std::int32_t offset = 0;
  for (; offset <= 32767; ++offset) {
    auto at = [&](std::int32_t i) { return dos.ReadMemory(environment, static_cast<std::uint16_t>(offset + i)); };
    if (at(0) == 0 && at(1) == 0 && at(2) == 1 && at(3) == 0) break;
  }
  if (offset > 32767) return {};
  std::string path;
  for (offset += 4; offset <= 0xFFFF; ++offset) {
    const std::uint8_t c = dos.ReadMemory(environment, static_cast<std::uint16_t>(offset));
    if (c == 0) break;
    path += static_cast<char>(c);
  }
  return path;
}

// The program's own file name without its extension, from its path. Only the last component is
// kept: a backslash or a colon starts it afresh. A ".." in the path is stepped over, the walk
// going on after it.
std::string ProgramName(std::string_view path) {
  std::string name;
  for (std::size_t at = 0; at < path.size();) {
    const char c = path[at];
    if (c == '\\' || c == ':') {
      name.clear();
    } else {
      name += c;
    }
    ++at;
    if (path.substr(at, 2) == "..") at += 2;
  }
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

void ChooseContentsFile(Program& program) {
  Machine& machine = program.machine;
  program.ContentsFile = ContentsFileName(program);
  if (!machine.dos.FindFirst(program.ContentsFile)) {
    machine.ConsoleWrite("Die Datei " + program.ContentsFile + " konnte nicht gefunden werden...");
    machine.ConsoleNewLine();
    machine.Terminate({ExitIssueError});
  }
}

}  // namespace

std::vector<std::string> ContentsFileNamesOf(std::string_view program_path) {
  // Without a path the name is empty; no contents file is named ".INI".
  const std::string name = ProgramName(program_path);
  std::vector<std::string> names;
  if (!name.empty() && name != "MAGAZIN") names.push_back(name + ".INI");
  names.emplace_back("MAGAZIN.INI");
  return names;
}

std::string ContentsFileName(Program& program, std::string_view directory) {
  const std::vector<std::string> names = ContentsFileNamesOf(ProgramPath(program));
  for (const std::string& name : names) {
    if (program.machine.dos.FindFirst(std::string(directory) + name)) return name;
  }
  return names.back();
}

void SetDacRegister(Program& program, std::int16_t index, std::int16_t red, std::int16_t green,
                    std::int16_t blue) {
  Machine& machine = program.machine;
  machine.Out(DacWriteIndexPort, static_cast<std::uint8_t>(index));
  machine.Out(DacDataPort, static_cast<std::uint8_t>(red));
  machine.Out(DacDataPort, static_cast<std::uint8_t>(green));
  machine.Out(DacDataPort, static_cast<std::uint8_t>(blue));
}

void InitDisplay(Program& program) {
  ChooseContentsFile(program);
  SetUpDisplay(program);
}

void SetUpDisplay(Program& program) {
  Machine& machine = program.machine;

  if (machine.bios.CurrentMode() != 3) machine.bios.SetMode3();
  machine.ConsoleSetColour(0x07);
  machine.ConsoleClear();

  for (int n = 0; n < 16; ++n) {
    if (n == 0) machine.bios.SetBorder(0);
    machine.bios.SetPaletteRegister(n, static_cast<std::uint8_t>(n));
  }

  // The glyph buffer: 896 numbers, GlyphData in elements 73 to 891, least significant byte first.
  std::array<std::int32_t, 896> numbers{};
  for (int k = 0; k < GlyphDataCount; ++k) numbers[GlyphDataFirstElement + k] = GlyphData[k];
  std::array<std::uint8_t, GlyphImageSize> buffer{};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    auto word = static_cast<std::uint32_t>(numbers[i]);
    for (int b = 0; b < 4; ++b) buffer[4 * i + b] = static_cast<std::uint8_t>(word >> (8 * b));
  }
  machine.bios.LoadUserGlyphs(buffer, GlyphHeight, 0, 256, 0);

  machine.bios.SetCursorShape(0x20, 0x00);  // bit 5 of the start line: no cursor

  for (const look::DacSetting& setting : look::DacSettings) {
    SetDacRegister(program, static_cast<std::int16_t>(setting.index), setting.red, setting.green, setting.blue);
  }

  machine.video.FillWords(0, VideoBytes, look::BlankCell);
}

}  // namespace magazin
