// The reader's screen as terminal output: the previous frame and the new one in, the bytes that
// turn the one into the other out.
#include "host/terminal/screen_encoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "core/look.h"
#include "display/stand_ins.h"

namespace magazin {

namespace {

constexpr int CubeLevels[6] = {0, 95, 135, 175, 215, 255};

// How one cell looks, in the terms the colour depth can say it.
struct Style {
  int foreground = -1;  // a packed RGB, a 256-colour index or an ANSI colour; -1 is the terminal's own
  int background = -1;
  bool reverse = false;
  bool underline = false;
  bool operator==(const Style&) const = default;
};

struct Look {
  std::string_view text;
  Style style;
  bool operator==(const Look&) const = default;
};

int Squared(int value) { return value * value; }

int Distance(Rgb a, Rgb b) { return Squared(a.red - b.red) + Squared(a.green - b.green) + Squared(a.blue - b.blue); }

int Packed(Rgb colour) { return colour.red << 16 | colour.green << 8 | colour.blue; }

int ColourCode(Rgb colour, ColourDepth depth) {
  return depth == ColourDepth::Direct ? Packed(colour) : Nearest256(colour);
}

// A frame's colours as the depth says them, worked out once a frame.
struct Palette {
  std::array<int, 16> codes{};
  Style border;
  bool operator==(const Palette&) const = default;
};

Palette PaletteOf(const ScreenFrame& frame, const TerminalCaps& caps) {
  Palette palette;
  switch (caps.colours) {
    case ColourDepth::Direct:
    case ColourDepth::Indexed256:
      for (int n = 0; n < 16; ++n) palette.codes[n] = ColourCode(frame.colours[n], caps.colours);
      palette.border.background = ColourCode(frame.border, caps.colours);
      break;
    case ColourDepth::Basic16: {
      for (int n = 0; n < 16; ++n) palette.codes[n] = AnsiColour(n);
      // The PC colour that looks most like the border, as the terminal numbers it.
      int nearest = 0;
      for (int n = 1; n < 16; ++n) {
        if (Distance(frame.colours[n], frame.border) < Distance(frame.colours[nearest], frame.border)) nearest = n;
      }
      palette.border.background = AnsiColour(nearest);
      break;
    }
    case ColourDepth::Mono:
      break;
  }
  return palette;
}

Look LookOf(const ScreenFrame& frame, const Palette& palette, int row, int column, const TerminalCaps& caps) {
  if (row >= frame.shown_rows) return {" ", palette.border};
  const FrameCell& cell = frame.At(row, column);
  const int foreground = cell.attribute & 15;
  // Bit 7 is the blink bit: backgrounds are 0-7.
  const int background = (cell.attribute >> 4) & 7;
  Look look{caps.utf8 ? StandIn(cell.code) : AsciiStandIn(cell.code), {}};
  if (caps.colours == ColourDepth::Mono) {
    // What colour tells apart in the menu: the selected entry and an entry whose article is
    // missing.
    look.style.reverse = background == look::SelectedBackground;
    look.style.underline = foreground == look::MissingForeground;
  } else {
    look.style.foreground = palette.codes[foreground];
    look.style.background = palette.codes[background];
  }
  return look;
}

void AppendNumber(std::string& out, int value) {
  char digits[12];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

void AppendCursorPosition(std::string& out, int row, int column) {  // from 1
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

class SgrParameters {
 public:
  explicit SgrParameters(std::string& out) : out_(out) {}
  void Add(std::string_view text) {
    Separate();
    out_ += text;
  }
  void Add(int number) {
    Separate();
    AppendNumber(out_, number);
  }
  void Add(std::string_view prefix, int number) {
    Add(prefix);
    AppendNumber(out_, number);
  }
  void Finish() {
    if (started_) out_ += 'm';
  }

 private:
  void Separate() {
    out_ += started_ ? ";" : "\x1b[";
    started_ = true;
  }
  std::string& out_;
  bool started_ = false;
};

void AppendColour(SgrParameters& sgr, int colour, int was, bool foreground, const TerminalCaps& caps) {
  if (colour < 0) {
    sgr.Add(foreground ? 39 : 49);
    return;
  }
  switch (caps.colours) {
    case ColourDepth::Direct:
      sgr.Add(foreground ? "38;2;" : "48;2;", colour >> 16);
      sgr.Add((colour >> 8) & 0xFF);
      sgr.Add(colour & 0xFF);
      break;
    case ColourDepth::Indexed256:
      sgr.Add(foreground ? "38;5;" : "48;5;", colour);
      break;
    case ColourDepth::Basic16:
      if (colour >= 8) {
        sgr.Add((foreground ? 90 : 100) + colour - 8);
      } else {
        // The Linux console takes a bright foreground as bold, which stays until turned off.
        if (foreground && caps.linux_console && was >= 8) sgr.Add(22);
        sgr.Add((foreground ? 30 : 40) + colour);
      }
      break;
    case ColourDepth::Mono:
      break;
  }
}

// The SGR sequence that changes the terminal's attributes from `current` to `wanted`; with no
// current ones known, it starts from a reset.
void AppendStyle(std::string& out, const Style* current, const Style& wanted, const TerminalCaps& caps) {
  SgrParameters sgr(out);
  const Style base = current != nullptr ? *current : Style{};
  if (current == nullptr) sgr.Add(0);
  if (wanted.foreground != base.foreground) AppendColour(sgr, wanted.foreground, base.foreground, true, caps);
  if (wanted.background != base.background) AppendColour(sgr, wanted.background, base.background, false, caps);
  if (wanted.reverse != base.reverse) sgr.Add(wanted.reverse ? 7 : 27);
  if (wanted.underline != base.underline) sgr.Add(wanted.underline ? 4 : 24);
  sgr.Finish();
}

void AppendHexByte(std::string& out, int value) {
  constexpr char Hex[] = "0123456789abcdef";
  out += Hex[(value >> 4) & 15];
  out += Hex[value & 15];
}

// The Linux console's palette: ESC ] P, the console's colour number in hex, then rrggbb.
void AppendLinuxPalette(std::string& out, const ScreenFrame& frame) {
  for (int n = 0; n < 16; ++n) {
    out += "\x1b]P";
    out += "0123456789abcdef"[AnsiColour(n)];
    AppendHexByte(out, frame.colours[n].red);
    AppendHexByte(out, frame.colours[n].green);
    AppendHexByte(out, frame.colours[n].blue);
  }
}

// Synchronized output: the terminal shows the frame once it is complete.
std::string Synchronized(std::string body, const TerminalCaps& caps) {
  if (body.empty() || !caps.synchronized_output) return body;
  return "\x1b[?2026h" + body + "\x1b[?2026l";
}

int Columns(std::string_view utf8) {
  int columns = 0;
  for (char c : utf8) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// The words of `text` in lines of at most `width` columns; a word longer than that is cut.
std::vector<std::string> Wrap(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = std::min(text.find(' ', start), text.size());
    std::string word(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && Columns(line) + 1 + Columns(word) <= width) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    while (Columns(word) > width) {
      std::size_t cut = 0;
      for (int taken = 0; taken < width; ++taken) {
        do ++cut;
        while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80);
      }
      lines.push_back(word.substr(0, cut));
      word = word.substr(cut);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::uint8_t Nearest256(Rgb colour) {
  auto nearest_level = [](int value) {
    int best = 0;
    for (int i = 1; i < 6; ++i) {
      if (Squared(CubeLevels[i] - value) < Squared(CubeLevels[best] - value)) best = i;
    }
    return best;
  };
  const int r = nearest_level(colour.red), g = nearest_level(colour.green), b = nearest_level(colour.blue);
  const int cube = 16 + 36 * r + 6 * g + b;
  const int average = (colour.red + colour.green + colour.blue) / 3;
  const int grey = 232 + std::clamp((average - 3) / 10, 0, 23);
  const Rgb from_cube = Colour256(static_cast<std::uint8_t>(cube));
  const Rgb from_ramp = Colour256(static_cast<std::uint8_t>(grey));
  return static_cast<std::uint8_t>(Distance(from_ramp, colour) < Distance(from_cube, colour) ? grey : cube);
}

Rgb Colour256(std::uint8_t index) {
  if (index >= 232) {
    auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {level, level, level};
  }
  const int n = std::max(index - 16, 0);
  return {static_cast<std::uint8_t>(CubeLevels[n / 36]), static_cast<std::uint8_t>(CubeLevels[n / 6 % 6]),
          static_cast<std::uint8_t>(CubeLevels[n % 6])};
}

std::string EncodeFrame(const ScreenFrame* previous, const ScreenFrame& next, const TerminalCaps& caps) {
  if (!next.Fits()) {
    if (previous != nullptr && previous->columns == next.columns && previous->rows == next.rows) return {};
    return EncodeTooSmall(next.columns, next.rows, caps);
  }
  const bool full =
      previous == nullptr || previous->columns != next.columns || previous->rows != next.rows || !previous->Fits();
  const Palette palette = PaletteOf(next, caps);
  const Palette previous_palette = full ? palette : PaletteOf(*previous, caps);
  std::string out;
  out.reserve(full ? 16384 : 512);

  if (caps.linux_console && caps.colours == ColourDepth::Basic16 && (full || previous->colours != next.colours)) {
    AppendLinuxPalette(out, next);
  }
  Style current;
  bool current_known = false;
  if (full) {
    // Everything around the screen in the border colour; terminals erase with the current
    // background.
    AppendStyle(out, nullptr, palette.border, caps);
    out += "\x1b[2J";
    current = palette.border;
    current_known = true;
  }
  const bool same_colours = !full && palette == previous_palette && next.shown_rows == previous->shown_rows;
  const int top = ScreenTop(next.rows);
  const int left = ScreenLeft(next.columns);
  for (int row = 0; row < ScreenRows; ++row) {
    bool in_run = false;
    for (int column = 0; column < ScreenColumns; ++column) {
      // A cell as it was looks as it did, unless the colours changed; a changed cell may still
      // look the same (codes with the same stand-in, colours the depth cannot tell apart).
      if (same_colours && next.At(row, column) == previous->At(row, column)) {
        in_run = false;
        continue;
      }
      const Look look = LookOf(next, palette, row, column, caps);
      if (!full && look == LookOf(*previous, previous_palette, row, column, caps)) {
        in_run = false;
        continue;
      }
      // Each run is positioned on its own, so a character the terminal draws wider than we
      // think cannot move the rest of the screen.
      if (!in_run) AppendCursorPosition(out, top + row + 1, left + column + 1);
      in_run = true;
      if (!current_known || look.style != current) {
        AppendStyle(out, current_known ? &current : nullptr, look.style, caps);
        current = look.style;
        current_known = true;
      }
      out += look.text;
    }
  }
  return Synchronized(std::move(out), caps);
}

std::string EncodeTooSmall(int columns, int rows, const TerminalCaps& caps) {
  std::string have = std::to_string(columns) + (caps.utf8 ? " × " : " x ") + std::to_string(rows);
  std::string text = caps.utf8 ? "Das Fenster ist zu klein: 80 × 28 nötig, " + have + " vorhanden."
                               : "Das Fenster ist zu klein: 80 x 28 noetig, " + have + " vorhanden.";
  std::vector<std::string> lines = Wrap(text, std::max(columns, 1));
  std::string out = "\x1b[0m\x1b[2J";
  const int top = std::max((rows - static_cast<int>(lines.size())) / 2, 0);
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < std::max(rows, 1); ++i) {
    AppendCursorPosition(out, top + static_cast<int>(i) + 1, std::max((columns - Columns(lines[i])) / 2, 0) + 1);
    out += lines[i];
  }
  return Synchronized(std::move(out), caps);
}

}  // namespace magazin
