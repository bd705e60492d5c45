// Video memory as text: the dump of its bytes, and the screen as lines of UTF-8.
#include "host/screen_text.h"

#include "display/stand_ins.h"
#include "platform/video_memory.h"

namespace magazin {

std::string ScreenText(const VideoMemory& video) {
  std::string text;
  text.reserve(ScreenRows * (ScreenColumns * 3 + 1));
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      text += StandIn(video.ReadByte(CellOffset(row, column)));
    }
    text += '\n';
  }
  return text;
}

std::string ConsoleText(const std::string& transcript) {
  std::string text;
  for (char c : transcript) {
    if (c == '\r') continue;
    if (c == '\n') {
      text += '\n';
    } else {
      text += StandIn(static_cast<std::uint8_t>(c));
    }
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

}  // namespace magazin
