// The reader's screen as terminal output: the previous frame and the new one in, the bytes that
// turn the one into the other out.
#include "host/terminal/screen_encoder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "program/core/look.h"
#include "program/display/stand_ins.h"
#include "session/screen_text.h"
#include "host/terminal/viewport.h"

namespace magazin {

namespace {

// A move is never longer than this many bytes, and a cell takes at least one: writing over a
// longer run of unchanged cells never beats stepping across it.
constexpr int MaxBridge = 12;

// How one cell looks, in the terms the colour depth can say it.
struct Style {
  int foreground = -1;  // a packed RGB, a 256-colour index or an ANSI colour; -1 is the terminal's own
  int background = -1;
  bool reverse = false;
  bool underline = false;
  bool operator==(const Style&) const = default;
};

// The text is a code of the stand-in table in use; codes that stand in alike are one code, and
// every blank is the space.
struct Look {
  std::uint8_t text = ' ';
  Style style;
};

// A blank that shows only its background: what erasing leaves.
bool Erasable(const Look& look) { return look.text == ' ' && !look.style.reverse && !look.style.underline; }

// What the terminal shows of a cell as one number: two cells look alike when their keys are
// equal. A blank shows no foreground, so an erasable blank's is left out.
std::uint64_t KeyOf(const Look& look) {
  constexpr std::uint64_t ColourMask = (1u << 25) - 1;  // a packed RGB, an index or -1, plus one
  const int foreground = Erasable(look) ? -1 : look.style.foreground;
  return (static_cast<std::uint64_t>(foreground + 1) & ColourMask) |
         (static_cast<std::uint64_t>(look.style.background + 1) & ColourMask) << 25 |
         static_cast<std::uint64_t>(look.style.reverse) << 50 | static_cast<std::uint64_t>(look.style.underline) << 51 |
         static_cast<std::uint64_t>(look.text) << 52;
}

int Packed(Rgb colour) { return colour.red << 16 | colour.green << 8 | colour.blue; }

int ColourCode(Rgb colour, ColourDepth depth) {
  return depth == ColourDepth::Direct ? Packed(colour) : Nearest256(colour);
}

// A frame's colours as the depth says them, worked out once a frame.
struct Palette {
  std::array<int, 16> codes{};
  Style border;
  // With eight colours a foreground's code depends on the background it stands on.
  bool by_background = false;
  std::array<std::array<int, 16>, 8> foreground_on{};
};

Palette PaletteOf(const ScreenFrame& frame, const TerminalCaps& caps) {
  Palette palette;
  switch (caps.colours) {
    case ColourDepth::Direct:
    case ColourDepth::Indexed256:
      for (int n = 0; n < 16; ++n) palette.codes[n] = ColourCode(frame.colours[n], caps.colours);
      palette.border.background = ColourCode(frame.border, caps.colours);
      break;
    case ColourDepth::Basic16:
      if (caps.linux_console) {
        // The console shows the frame's own colours, its palette loaded with them; the border
        // takes the one of them that looks most like it.
        for (int n = 0; n < 16; ++n) palette.codes[n] = AnsiColour(n);
        const Lab border = LabOf(frame.border);
        int nearest = 0;
        double nearest_difference = ColourDifference(border, LabOf(frame.colours[0]));
        for (int n = 1; n < 16; ++n) {
          const double difference = ColourDifference(border, LabOf(frame.colours[n]));
          if (difference < nearest_difference) {
            nearest = n;
            nearest_difference = difference;
          }
        }
        palette.border.background = AnsiColour(nearest);
      } else {
        for (int n = 0; n < 16; ++n) palette.codes[n] = AnsiColour(NearestStandardColour(frame.colours[n]));
        palette.border.background = AnsiColour(NearestStandardColour(frame.border));
      }
      break;
    case ColourDepth::Basic8: {
      const EightColours eight = EightColourRendition(frame.colours);
      palette.by_background = true;
      for (std::size_t b = 0; b < 8; ++b) {
        palette.codes[b] = AnsiColour(eight.background[b]);
        for (std::size_t f = 0; f < 16; ++f) palette.foreground_on[b][f] = AnsiColour(eight.foreground[b][f]);
      }
      palette.border.background = AnsiColour(NearestOfEight(frame.border));
      break;
    }
    case ColourDepth::Mono:
      break;
  }
  return palette;
}

// The stand-ins of all codes, looked up once: a frame's cells are looked at for every frame.
// `text[code]` is what a code shows, `same[code]` the first code that shows the same (the space
// for every blank).
struct StandInTable {
  std::array<std::string_view, 256> text;
  std::array<std::uint8_t, 256> same;
};

StandInTable MakeStandIns(bool utf8, std::string_view charset) {
  StandInTable t{};
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    t.text[byte] = utf8 ? StandIn(byte) : AsciiStandIn(byte);
    t.same[byte] = byte;
  }
  if (!utf8 && !charset.empty()) {
    // An 8-bit charset: each glyph as its byte where the charset has the Unicode stand-in, else as
    // in ASCII. The bytes are kept for the table's life in one string.
    static std::vector<std::unique_ptr<std::string>> kept;
    auto bytes = std::make_unique<std::string>();
    bytes->reserve(256);
    std::array<int, 256> at{};
    at.fill(-1);
    for (int code = 0; code < 256; ++code) {
      const std::string byte = ByteIn(StandIn(static_cast<std::uint8_t>(code)), charset);
      // Only printable bytes: never C0, DEL or C1 of the charset.
      if (byte.size() == 1 && static_cast<unsigned char>(byte[0]) >= 0xA0) {
        at[static_cast<std::size_t>(code)] = static_cast<int>(bytes->size());
        *bytes += byte;
      }
    }
    for (int code = 0; code < 256; ++code) {
      if (at[static_cast<std::size_t>(code)] >= 0) {
        t.text[static_cast<std::size_t>(code)] =
            std::string_view(*bytes).substr(static_cast<std::size_t>(at[static_cast<std::size_t>(code)]), 1);
      }
    }
    kept.push_back(std::move(bytes));
  }
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    if (t.text[byte] == " ") {
      t.same[byte] = ' ';
      continue;
    }
    for (int earlier = 0; earlier < code; ++earlier) {
      if (t.text[static_cast<std::size_t>(earlier)] == t.text[byte]) {
        t.same[byte] = static_cast<std::uint8_t>(earlier);
        break;
      }
    }
  }
  return t;
}

const StandInTable& StandIns(bool utf8) {
  static const std::array<StandInTable, 2> tables = {MakeStandIns(false, {}), MakeStandIns(true, {})};
  return tables[utf8 ? 1 : 0];
}

// The table for the terminal: Unicode, ASCII, or an 8-bit charset's, made once for each.
const StandInTable& StandIns(const TerminalCaps& caps) {
  if (caps.utf8 || caps.charset.empty()) return StandIns(caps.utf8);
  static std::map<std::string, std::unique_ptr<StandInTable>, std::less<>> made;
  auto found = made.find(caps.charset);
  if (found == made.end()) {
    found = made.emplace(caps.charset, std::make_unique<StandInTable>(MakeStandIns(false, caps.charset))).first;
  }
  return *found->second;
}

// How a cell of the text mode looks.
void SetLook(Look& look, const FrameCell& cell, const Palette& palette, const StandInTable& texts,
             const TerminalCaps& caps) {
  const int foreground = cell.attribute & 15;
  // Bit 7 is the blink bit: backgrounds are 0-7.
  const int background = (cell.attribute >> 4) & 7;
  look.text = texts.same[cell.code];
  if (caps.colours == ColourDepth::Mono) {
    // What colour tells apart in the menu: the selected entry and an entry whose article is
    // missing.
    look.style = {-1, -1, background == look::SelectedBackground, foreground == look::MissingForeground};
  } else {
    const int foreground_code = palette.by_background
                                    ? palette.foreground_on[static_cast<std::size_t>(background)][static_cast<std::size_t>(foreground)]
                                    : palette.codes[static_cast<std::size_t>(foreground)];
    look.style = {foreground_code, palette.codes[static_cast<std::size_t>(background)], false, false};
  }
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
    if (foreground && caps.colours == ColourDepth::Basic8 && was >= 8) sgr.Add(22);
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
    case ColourDepth::Basic8:
      // Eight colours: a bright foreground is its colour in bold.
      if (foreground && colour >= 8 && was < 8) sgr.Add(1);
      if (foreground && colour < 8 && was >= 8) sgr.Add(22);
      sgr.Add((foreground ? 30 : 40) + (colour & 7));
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

// The screen's rows across the whole width of the terminal, border columns included: what they
// should show, or what the terminal is known to show.
// What the search for a scroll asks of each row, worked out once a row: rows taken over from the
// grid of the frame before keep theirs.
struct RowFacts {
  bool known = false;
  std::uint64_t hash = 0;  // alike rows hash alike
  int blanks = 0;          // erasable cells
  int fresh = 0;           // cells still to write once the row is scrolled in
};

// Each cell's key beside it, kept with it by every change.
struct Grid {
  int columns = 0;
  int rows = ScreenRows;             // the frame's window_rows: those the terminal shows
  std::vector<Look> cells;           // `rows` rows of `columns` cells
  std::vector<std::uint64_t> keys;  // KeyOf each cell
  mutable std::array<RowFacts, ScreenRows> facts{};

  Grid(int terminal_columns, const Look& fill, int grid_rows)
      : columns(terminal_columns),
        rows(grid_rows),
        cells(static_cast<std::size_t>(grid_rows * terminal_columns), fill),
        keys(cells.size(), KeyOf(fill)) {}
  Look* Row(int row) { return cells.data() + static_cast<std::ptrdiff_t>(row) * columns; }
  const Look* Row(int row) const { return cells.data() + static_cast<std::ptrdiff_t>(row) * columns; }
  const std::uint64_t* Keys(int row) const { return keys.data() + static_cast<std::ptrdiff_t>(row) * columns; }
  void FillRow(int row, const Look& look) {
    facts[static_cast<std::size_t>(row)].known = false;
    std::fill(Row(row), Row(row) + columns, look);
    std::fill(keys.begin() + static_cast<std::ptrdiff_t>(row) * columns,
              keys.begin() + static_cast<std::ptrdiff_t>(row + 1) * columns, KeyOf(look));
  }
  void CopyRow(int row, const Grid& from, int from_row) {
    facts[static_cast<std::size_t>(row)] = from.facts[static_cast<std::size_t>(from_row)];
    std::copy(from.Row(from_row), from.Row(from_row) + columns, Row(row));
    std::copy(from.Keys(from_row), from.Keys(from_row) + columns,
              keys.begin() + static_cast<std::ptrdiff_t>(row) * columns);
  }
};

// Whether row `row` of frame `a` and row `row_b` of frame `b`, both of the text mode's rows, hold
// the same cells: in the same colours, the same looks.
static_assert(std::has_unique_object_representations_v<FrameCell>, "cells compare as bytes");

bool SameRow(const ScreenFrame& a, int row, const ScreenFrame& b, int row_b) {
  return std::memcmp(&a.At(row, 0), &b.At(row_b, 0), sizeof(FrameCell) * ScreenColumns) == 0;
}

// The looks of a frame's cells. Given the grid of a frame of the same size in the same palette
// (`like`, of `like_frame`), the rows the two frames hold alike are taken from it, where they
// stand or moved by as many rows as the row before (a scroll), so that a frame costs what changed
// in it.
Grid GridOf(const ScreenFrame& frame, const Palette& palette, const TerminalCaps& caps, const Grid* like = nullptr,
            const ScreenFrame* like_frame = nullptr) {
  Grid grid(frame.columns, {' ', palette.border}, frame.window_rows);
  if (like != nullptr && (like->columns != grid.columns || like->rows != grid.rows)) like = nullptr;
  const int left = ScreenLeft(frame.columns);
  const StandInTable& texts = StandIns(caps);
  // Rows below the text mode's show the border, as the grid is filled.
  const int like_rows = like != nullptr ? std::min(like->rows, like_frame->shown_rows) : 0;
  int moved_by = 0;
  for (int row = 0; row < std::min(grid.rows, frame.shown_rows); ++row) {
    bool taken = false;
    for (int by : {moved_by, 0, 1, -1}) {
      if (row + by < 0 || row + by >= like_rows || !SameRow(frame, row, *like_frame, row + by)) continue;
      grid.CopyRow(row, *like, row + by);
      moved_by = by;
      taken = true;
      break;
    }
    if (taken) continue;
    grid.facts[static_cast<std::size_t>(row)].known = false;
    Look* cells = grid.Row(row) + left;
    std::uint64_t* keys = grid.keys.data() + static_cast<std::ptrdiff_t>(row) * grid.columns + left;
    for (int column = 0; column < ScreenColumns; ++column) {
      SetLook(cells[column], frame.At(row, column), palette, texts, caps);
      keys[column] = KeyOf(cells[column]);
    }
  }
  return grid;
}

std::uint64_t RowHash(const std::uint64_t* keys, int columns) {
  // FNV-1a over the keys, each step folding the high half down: a multiplication carries a
  // difference only upwards, and a key's text and flags stand in its high bits.
  std::uint64_t hash = 14695981039346656037u;
  for (int column = 0; column < columns; ++column) {
    hash ^= keys[column];
    hash *= 1099511628211u;
    hash ^= hash >> 32;
  }
  return hash;
}

int Differing(const std::uint64_t* a, const std::uint64_t* b, int columns) {
  int count = 0;
  for (int column = 0; column < columns; ++column) count += a[column] != b[column];
  return count;
}

// Rows `first` to `last` of the screen scrolled by `lines`: up when positive (the rows' contents
// move towards the top, new rows come in at the bottom), down when negative.
struct Scroll {
  int first = 0, last = 0;
  int lines = 0;
};

bool IsNewRow(const Scroll& scroll, int row) {
  return scroll.lines > 0 ? row > scroll.last - scroll.lines && row <= scroll.last
                          : row >= scroll.first && row < scroll.first - scroll.lines;
}

// The look scrolled-in rows take: a blank in the current background where the terminal erases
// that way, else in its own colours.
Look ErasedLook(const Style& pen, const TerminalCaps& caps) {
  if (!caps.erase_background) return {' ', {}};
  return {' ', {pen.foreground, pen.background, false, false}};
}

// The background most of the new rows' cells can be erased to, as a pen to scroll with.
Style ScrollPen(const Grid& target, const Scroll& scroll) {
  std::vector<std::pair<int, int>> counts;  // background, cells
  const Look* first_blank = nullptr;
  for (int row = scroll.first; row <= scroll.last; ++row) {
    if (!IsNewRow(scroll, row)) continue;
    const Look* cells = target.Row(row);
    for (int column = 0; column < target.columns; ++column) {
      if (!Erasable(cells[column])) continue;
      if (first_blank == nullptr) first_blank = &cells[column];
      const int background = cells[column].style.background;
      auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == background; });
      if (found == counts.end()) {
        counts.emplace_back(background, 1);
      } else {
        ++found->second;
      }
    }
  }
  if (counts.empty()) return first_blank != nullptr ? first_blank->style : Style{};
  auto fewer = [](const auto& a, const auto& b) { return a.second < b.second; };
  const int background = std::max_element(counts.begin(), counts.end(), fewer)->first;
  // The foreground of the first cell in that background, which is then often written next.
  for (int row = scroll.first; row <= scroll.last; ++row) {
    if (!IsNewRow(scroll, row)) continue;
    const Look* cells = target.Row(row);
    for (int column = 0; column < target.columns; ++column) {
      if (cells[column].style.background == background) {
        return {cells[column].style.foreground, background, false, false};
      }
    }
  }
  return {-1, background, false, false};
}

// Whether some blank of the rows a scroll brings in has this background.
bool ErasesIn(const Grid& target, const Scroll& scroll, int background) {
  for (int row = scroll.first; row <= scroll.last; ++row) {
    if (!IsNewRow(scroll, row)) continue;
    const Look* cells = target.Row(row);
    for (int column = 0; column < target.columns; ++column) {
      if (Erasable(cells[column]) && cells[column].style.background == background) return true;
    }
  }
  return false;
}

// The cells a row would still need once scrolled in, erased with the best pen for it.
int FreshDiffering(const Look* row, int columns, const TerminalCaps& caps) {
  std::vector<std::pair<int, int>> counts;  // background, erasable cells
  counts.reserve(4);
  int best = 0;
  for (int column = 0; column < columns; ++column) {
    if (!Erasable(row[column])) continue;
    const int background = caps.erase_background ? row[column].style.background : -1;
    if (background != row[column].style.background) continue;
    auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == background; });
    if (found == counts.end()) found = counts.insert(counts.end(), {background, 0});
    best = std::max(best, ++found->second);
  }
  return columns - best;
}

// The best region for a scroll by `lines` and what it saves, given what each row saves by moving
// (`moved_gain`) and what each leaves unwritten where it is (`unscrolled`) or scrolled in fresh
// (`fresh`); of regions that save alike, the first.
std::pair<int, Scroll> BestRegion(int rows, int lines, const std::array<int, ScreenRows>& moved_gain,
                                  const std::array<int, ScreenRows>& unscrolled, const std::array<int, ScreenRows>& fresh) {
  int best_gain = 0;
  Scroll best;
  const int count = std::abs(lines);
  if (lines > 0) {
    // Region [first, last]: rows first..last-count move, the rows after them are new. The best
    // run of moved rows ending at each row, and where it starts.
    std::array<int, ScreenRows> run_gain{}, run_start{};
    for (int row = 0; row < rows - count; ++row) {
      const bool extend = row > 0 && run_gain[row - 1] > 0;
      run_gain[row] = moved_gain[row] + (extend ? run_gain[row - 1] : 0);
      run_start[row] = extend ? run_start[row - 1] : row;
    }
    for (int last = count; last < rows; ++last) {
      int gain = run_gain[last - count];
      for (int row = last - count + 1; row <= last; ++row) gain += unscrolled[row] - fresh[row];
      if (gain > best_gain) {
        best_gain = gain;
        best = Scroll{run_start[last - count], last, lines};
      }
    }
  } else {
    // Region [first, last]: rows first..first+count-1 are new, the rows after them move.
    std::array<int, ScreenRows> run_gain{}, run_end{};
    for (int row = rows - 1; row >= count; --row) {
      const bool extend = row < rows - 1 && run_gain[row + 1] > 0;
      run_gain[row] = moved_gain[row] + (extend ? run_gain[row + 1] : 0);
      run_end[row] = extend ? run_end[row + 1] : row;
    }
    for (int first = 0; first + count < rows; ++first) {
      int gain = run_gain[first + count];
      for (int row = first; row < first + count; ++row) gain += unscrolled[row] - fresh[row];
      if (gain > best_gain) {
        best_gain = gain;
        best = Scroll{first, run_end[first + count], lines};
      }
    }
  }
  return {best_gain, best};
}

// The scroll that leaves the fewest cells to write, if any leaves fewer than writing them all;
// of scrolls that leave alike, the one by the fewest lines up from the most down. Only moves by
// which at least one changed row comes back whole are tried, and a move is counted out cell by
// cell only where what it could save at most (two rows differ in at least as many cells as
// their counts of blanks do) still beats the best found.
std::optional<Scroll> FindScroll(const Grid& target, const Grid& shown, const TerminalCaps& caps) {
  const int rows = target.rows;
  const int columns = target.columns;
  std::array<std::uint64_t, ScreenRows> target_hash{}, shown_hash{};
  std::array<int, ScreenRows> unscrolled{}, fresh{}, target_blanks{}, shown_blanks{};
  auto facts = [&](const Grid& grid, int row) -> const RowFacts& {
    RowFacts& known = grid.facts[static_cast<std::size_t>(row)];
    if (!known.known) {
      const Look* cells = grid.Row(row);
      known.hash = RowHash(grid.Keys(row), columns);
      known.blanks =
          static_cast<int>(std::count_if(cells, cells + columns, [](const Look& look) { return Erasable(look); }));
      known.fresh = FreshDiffering(cells, columns, caps);
      known.known = true;
    }
    return known;
  };
  for (int row = 0; row < rows; ++row) {
    const RowFacts& wanted = facts(target, row);
    const RowFacts& there = facts(shown, row);
    target_hash[row] = wanted.hash;
    shown_hash[row] = there.hash;
    unscrolled[row] = target_hash[row] == shown_hash[row] ? 0 : Differing(target.Keys(row), shown.Keys(row), columns);
    fresh[row] = wanted.fresh;
    target_blanks[row] = wanted.blanks;
    shown_blanks[row] = there.blanks;
  }
  struct Candidate {
    int at_most;
    int lines;
  };
  std::vector<Candidate> candidates;
  for (int lines = 1 - rows; lines < rows; ++lines) {
    if (lines == 0) continue;
    // Row r of the target comes from row r + lines of what is shown.
    bool useful = false;
    for (int row = std::max(0, -lines); row < std::min(rows, rows - lines) && !useful; ++row) {
      useful = unscrolled[row] > 0 && target_hash[row] == shown_hash[row + lines];
    }
    if (!useful) continue;
    std::array<int, ScreenRows> at_most_gain{};
    for (int row = std::max(0, -lines); row < std::min(rows, rows - lines); ++row) {
      at_most_gain[row] = unscrolled[row] - (target_hash[row] == shown_hash[row + lines]
                                                 ? 0
                                                 : std::abs(target_blanks[row] - shown_blanks[row + lines]));
    }
    const int at_most = BestRegion(rows, lines, at_most_gain, unscrolled, fresh).first;
    if (at_most > 0) candidates.push_back({at_most, lines});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.at_most > b.at_most; });
  std::optional<Scroll> best;
  int best_gain = 0;
  for (const Candidate& candidate : candidates) {
    if (candidate.at_most < best_gain || (best && candidate.at_most == best_gain && candidate.lines > best->lines)) {
      continue;
    }
    const int lines = candidate.lines;
    std::array<int, ScreenRows> moved_gain{};
    for (int row = std::max(0, -lines); row < std::min(rows, rows - lines); ++row) {
      moved_gain[row] = unscrolled[row] - (target_hash[row] == shown_hash[row + lines]
                                               ? 0
                                               : Differing(target.Keys(row), shown.Keys(row + lines), columns));
    }
    const auto [gain, region] = BestRegion(rows, lines, moved_gain, unscrolled, fresh);
    if (gain > best_gain || (best && gain == best_gain && lines < best->lines)) {
      best_gain = gain;
      best = region;
    }
  }
  return best;
}

// A control sequence with one number, the number left out where it is 1.
std::string Csi(int number, char final) {
  std::string out = "\x1b[";
  if (number != 1) AppendNumber(out, number);
  out += final;
  return out;
}

std::string CursorPosition(int row, int column) {  // from 0
  std::string out = "\x1b[";
  if (row != 0 || column != 0) AppendNumber(out, row + 1);
  if (column != 0) {
    out += ';';
    AppendNumber(out, column + 1);
  }
  out += 'H';
  return out;
}

// Where the cursor is, as far as the bytes so far tell.
struct Cursor {
  int row = -1, column = -1;  // from 0; -1 unknown
  // The column is certain, not only where writing goes on: a character the terminal draws wider
  // than we think would shift what follows, so after anything but ASCII only moves to a column
  // of its own are made, never relative ones.
  bool exact = false;
};

// The shortest bytes that take the cursor from `from` to the cell.
std::string MoveSequence(const Cursor& from, int row, int column) {
  if (from.row == row && from.column == column) return {};
  std::string best = CursorPosition(row, column);
  if (from.row < 0) return best;
  std::string vertical;
  // Line feeds only move down: output processing is off, and the scroll region is the whole
  // terminal whenever the cursor moves.
  if (row > from.row) vertical = row - from.row <= 3 ? std::string(static_cast<std::size_t>(row - from.row), '\n')
                                                     : Csi(row - from.row, 'B');
  if (row < from.row) vertical = Csi(from.row - row, 'A');
  std::string horizontal = Csi(column + 1, 'G');
  auto consider = [&horizontal](std::string candidate) {
    if (candidate.size() < horizontal.size()) horizontal = std::move(candidate);
  };
  if (column == 0) consider("\r");
  if (from.exact && from.column >= 0) {
    if (column == from.column) consider("");
    if (column > from.column) consider(Csi(column - from.column, 'C'));
    if (column < from.column) {
      const int count = from.column - column;
      consider(count <= 3 ? std::string(static_cast<std::size_t>(count), '\b') : Csi(count, 'D'));
    }
  }
  if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
  return best;
}

// The bytes going out, with what the terminal's cursor and attributes are after them.
class Painter {
 public:
  Painter(const TerminalCaps& caps, int columns, int rows, int top)
      : caps_(&caps), texts_(&StandIns(caps)), columns_(columns), rows_(rows), top_(top) {}

  std::string& Out() { return out_; }
  // The attributes and the cursor as the frame before left them.
  void StartFrom(const EncoderState& state) {
    if (!state.known) return;
    pen_ = Style{state.foreground, state.background, state.reverse, state.underline};
    cursor_ = {state.cursor_row, state.cursor_column, state.cursor_exact};
  }
  EncoderState State() const {
    EncoderState state;
    if (!pen_) return state;
    state.known = true;
    state.foreground = pen_->foreground;
    state.background = pen_->background;
    state.reverse = pen_->reverse;
    state.underline = pen_->underline;
    state.cursor_row = cursor_.row;
    state.cursor_column = cursor_.column;
    state.cursor_exact = cursor_.exact;
    return state;
  }
  void SetPen(const Style& style) {
    if (pen_ && *pen_ == style) return;
    AppendStyle(out_, pen_ ? &*pen_ : nullptr, style, *caps_);
    pen_ = style;
  }
  const std::optional<Style>& Pen() const { return pen_; }

  // Scrolls the rows inside a scroll region, which is then the whole terminal again. Rows that
  // are the whole terminal need no region of their own.
  void ScrollRows(const Scroll& scroll) {
    const bool region = top_ + scroll.first > 0 || top_ + scroll.last + 1 < rows_;
    if (region) {
      out_ += "\x1b[";
      AppendNumber(out_, top_ + scroll.first + 1);
      out_ += ';';
      AppendNumber(out_, top_ + scroll.last + 1);
      out_ += 'r';  // DECSTBM; the cursor goes home
    }
    const int count = std::abs(scroll.lines);
    if (!caps_->linux_console) {
      out_ += Csi(count, scroll.lines > 0 ? 'S' : 'T');  // SU, SD
    } else if (scroll.lines > 0) {
      // The console has no SU and SD: line feeds at the region's bottom, reverse index at its top.
      out_ += CursorPosition(top_ + scroll.last, 0);
      out_.append(static_cast<std::size_t>(count), '\n');
    } else {
      out_ += CursorPosition(top_ + scroll.first, 0);
      for (int n = 0; n < count; ++n) out_ += "\x1bM";
    }
    if (region) out_ += "\x1b[r";  // DECSTBM: the whole terminal
    cursor_ = {};
  }

  // Row `row` of the screen's rows: the cells of `target` still `to_do`, all of them or those of
  // one pass (`pass_of` gives each cell's); the cells written are taken off. Cells of other passes
  // are written only where that is shorter than stepping across them.
  void PaintRow(int row, const Look* target, std::uint8_t* to_do, const int* pass_of = nullptr, int pass = 0) {
    const int terminal_row = top_ + row;
    auto differs = [&](int column) { return to_do[column] != 0; };
    auto needed = [&](int column) { return differs(column) && (pass_of == nullptr || pass_of[column] == pass); };
    auto next_needed = [&](int column) {
      while (column < columns_ && !needed(column)) ++column;
      return column;
    };
    auto write = [&](int from, int to) {
      for (int n = from; n < to; ++n) {
        Put(target[n]);
        to_do[n] = 0;
      }
    };
    int column = next_needed(0);
    if (column == columns_) return;
    // Straight to the first cell, or to the row's start and over the cells before it.
    if (column > 0 && column <= MaxBridge) {
      const std::size_t direct =
          MoveSequence(cursor_, terminal_row, column).size() + StyleCost(pen_, Wanted(target[column], pen_));
      const std::size_t from_start =
          MoveSequence(cursor_, terminal_row, 0).size() + BridgeCost(target, 0, column, target[column]);
      if (from_start < direct) {
        MoveTo(terminal_row, 0);
        write(0, column);
      }
    }
    while (column < columns_) {
      if (MayErase(target[column])) {
        // A run of blanks in one background: erased to the end of the line, or a count of cells.
        int end = column;
        int last = column;
        while (end < columns_ && MayErase(target[end]) &&
               target[end].style.background == target[column].style.background) {
          if (differs(end)) last = end;
          ++end;
        }
        const int count = last - column + 1;
        if (end == columns_ && count >= 3) {
          MoveTo(terminal_row, column);
          SetPen(EraseStyle(target[column]));
          out_ += "\x1b[K";  // EL
          std::fill(to_do + column, to_do + end, std::uint8_t{0});
          return;
        }
        const int after = next_needed(last + 1);
        const std::string erase = Csi(count, 'X');  // ECH
        const Cursor erased{terminal_row, column, true};
        const Cursor written{terminal_row, last + 1 < columns_ ? last + 1 : -1, true};
        const std::size_t erase_cost =
            erase.size() + (after < columns_ ? MoveSequence(erased, terminal_row, after).size() : 0);
        const std::size_t write_cost = static_cast<std::size_t>(count) +
                                       (after < columns_ ? MoveSequence(written, terminal_row, after).size() : 0);
        if (erase_cost < write_cost) {
          MoveTo(terminal_row, column);
          SetPen(EraseStyle(target[column]));
          out_ += erase;
          std::fill(to_do + column, to_do + last + 1, std::uint8_t{0});
          column = after;
          continue;
        }
      }
      MoveTo(terminal_row, column);
      write(column, column + 1);
      const int after = next_needed(column + 1);
      if (after == columns_) return;
      if (after - (column + 1) <= MaxBridge) {
        const std::size_t step =
            MoveSequence(cursor_, terminal_row, after).size() + StyleCost(pen_, Wanted(target[after], pen_));
        if (BridgeCost(target, column + 1, after, target[after]) <= step) write(column + 1, after);
      }
      column = after;
    }
  }

 private:
  bool MayErase(const Look& look) const {
    return Erasable(look) && (caps_->erase_background || look.style.background < 0);
  }
  // A blank needs only its background: the foreground stays as it is.
  static Style Wanted(const Look& look, const std::optional<Style>& pen) {
    Style style = look.style;
    if (pen && Erasable(look)) style.foreground = pen->foreground;
    return style;
  }
  Style EraseStyle(const Look& look) const { return Wanted(look, pen_); }
  std::size_t StyleCost(const std::optional<Style>& from, const Style& to) const {
    if (from && *from == to) return 0;
    thread_local std::string sgr;  // kept: its room is not asked for again at every cell
    sgr.clear();
    AppendStyle(sgr, from ? &*from : nullptr, to, *caps_);
    return sgr.size();
  }
  // The bytes that write cells [from, to) and then set the attributes for `then`.
  std::size_t BridgeCost(const Look* cells, int from, int to, const Look& then) const {
    std::optional<Style> pen = pen_;
    std::size_t cost = 0;
    for (int column = from; column < to; ++column) {
      const Style wanted = Wanted(cells[column], pen);
      cost += StyleCost(pen, wanted) + texts_->text[cells[column].text].size();
      pen = wanted;
    }
    return cost + StyleCost(pen, Wanted(then, pen));
  }
  void MoveTo(int row, int column) {
    if (cursor_.row == row && cursor_.column == column) return;
    out_ += MoveSequence(cursor_, row, column);
    cursor_ = {row, column, true};
  }
  void Put(const Look& look) {
    SetPen(Wanted(look, pen_));
    const std::string_view text = texts_->text[look.text];
    out_ += text;
    if (cursor_.column < 0) return;
    if (text.size() != 1) cursor_.exact = false;
    // Past the last column the cursor stays in it, or waits to wrap: taken as unknown.
    if (++cursor_.column >= columns_) cursor_.column = -1;
  }

  const TerminalCaps* caps_;
  const StandInTable* texts_;
  int columns_, rows_, top_;
  std::string out_;
  Cursor cursor_;
  std::optional<Style> pen_;
};

// The cells of `target` that `shown` does not show alike: 1 for each, and the rows that have any.
struct Changes {
  std::vector<std::uint8_t> cells;
  std::vector<int> rows;
};

Changes ChangesOf(const Grid& target, const Grid& shown) {
  Changes changes;
  changes.cells.resize(target.cells.size());
  for (int row = 0; row < target.rows; ++row) {
    const std::uint64_t* wanted = target.Keys(row);
    const std::uint64_t* there = shown.Keys(row);
    std::uint8_t* cells = changes.cells.data() + static_cast<std::ptrdiff_t>(row) * target.columns;
    bool any = false;
    for (int column = 0; column < target.columns; ++column) {
      cells[column] = wanted[column] != there[column];
      any = any || cells[column] != 0;
    }
    if (any) changes.rows.push_back(row);
  }
  return changes;
}

// The changed cells, row by row.
void PaintRows(Painter& painter, const Grid& target, Changes to_do) {
  for (int row : to_do.rows) {
    painter.PaintRow(row, target.Row(row), to_do.cells.data() + static_cast<std::ptrdiff_t>(row) * target.columns);
  }
}

// The same in passes, one for each style, so that the attributes change once a pass rather than
// at every frame edge a row crosses: the pen's own style first, then the others by how many
// cells they have; where the pen's own leads, the one of the others with the most goes last
// instead, so that the terminal is left in it for the next frame, whose changes most likely
// start in it. Blanks go with the first pass in their background.
// Returns false, painting nothing, where there is one pass or none: that is painting by rows.
bool PaintByStyle(Painter& painter, const Grid& target, Changes to_do) {
  std::vector<std::pair<Style, int>> styles;  // the passes, and their cells
  std::vector<int> pass_of(target.cells.size(), -1);
  auto pass_for = [&styles](const Style& style) {
    auto found = std::find_if(styles.begin(), styles.end(), [&](const auto& s) { return s.first == style; });
    if (found == styles.end()) found = styles.insert(styles.end(), {style, 0});
    ++found->second;
  };
  // Each changed cell, in order.
  auto for_each_change = [&](auto&& act) {
    for (int row : to_do.rows) {
      const auto offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(target.columns);
      for (std::size_t n = offset; n < offset + static_cast<std::size_t>(target.columns); ++n) {
        if (to_do.cells[n] != 0) act(n);
      }
    }
  };
  for_each_change([&](std::size_t n) {
    if (!Erasable(target.cells[n])) pass_for(target.cells[n].style);
  });
  std::stable_sort(styles.begin(), styles.end(), [&](const auto& a, const auto& b) {
    const bool a_pen = painter.Pen() && *painter.Pen() == a.first, b_pen = painter.Pen() && *painter.Pen() == b.first;
    return a_pen != b_pen ? a_pen : a.second > b.second;
  });
  if (styles.size() > 2 && painter.Pen() && styles.front().first == *painter.Pen()) {
    std::rotate(styles.begin() + 1, styles.begin() + 2, styles.end());
  }
  auto index_of = [&styles](const Style& style) {
    auto found = std::find_if(styles.begin(), styles.end(), [&](const auto& s) { return s.first == style; });
    return static_cast<int>(found - styles.begin());
  };
  for_each_change([&](std::size_t n) {
    const Look& look = target.cells[n];
    if (!Erasable(look)) {
      pass_of[n] = index_of(look.style);
      return;
    }
    auto same_background = std::find_if(styles.begin(), styles.end(), [&](const auto& s) {
      return s.first.background == look.style.background && !s.first.reverse && !s.first.underline;
    });
    if (same_background == styles.end()) same_background = styles.insert(styles.end(), {look.style, 0});
    pass_of[n] = static_cast<int>(same_background - styles.begin());
  });
  if (styles.size() <= 1) return false;
  for (int pass = 0; pass < static_cast<int>(styles.size()); ++pass) {
    for (int row : to_do.rows) {
      const auto offset = static_cast<std::ptrdiff_t>(row) * target.columns;
      painter.PaintRow(row, target.Row(row), to_do.cells.data() + offset, pass_of.data() + offset, pass);
    }
  }
  return true;
}

// What to clear the terminal with: the border's colours, unless every row of the terminal is one
// of the screen's and the terminal erases in the current background; then the background most
// cells have, with the foreground most of the others in it have.
Style ClearPen(const Grid& target, const ScreenFrame& frame, const Palette& palette, const TerminalCaps& caps) {
  if (!caps.erase_background || frame.window_rows < frame.rows) return palette.border;
  std::vector<std::pair<int, int>> backgrounds, foregrounds;  // colour, cells
  auto count = [](std::vector<std::pair<int, int>>& counts, int colour) {
    auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == colour; });
    if (found == counts.end()) found = counts.insert(counts.end(), {colour, 0});
    ++found->second;
  };
  auto most = [](const std::vector<std::pair<int, int>>& counts) {
    auto fewer = [](const auto& a, const auto& b) { return a.second < b.second; };
    return std::max_element(counts.begin(), counts.end(), fewer)->first;
  };
  for (const Look& look : target.cells) count(backgrounds, look.style.background);
  if (backgrounds.empty()) return palette.border;
  const int background = most(backgrounds);
  for (const Look& look : target.cells) {
    if (look.style.background == background && !Erasable(look)) count(foregrounds, look.style.foreground);
  }
  return {foregrounds.empty() ? palette.border.foreground : most(foregrounds), background, false, false};
}

// The bytes that painting the cells of `target` that `shown` does not show alike takes at least:
// the text of each that cannot be erased.
std::size_t WrittenAtLeast(const Grid& target, const Grid& shown, const TerminalCaps& caps) {
  const StandInTable& texts = StandIns(caps);
  std::size_t bytes = 0;
  for (std::size_t n = 0; n < target.cells.size(); ++n) {
    if (target.keys[n] == shown.keys[n]) continue;
    const Look& look = target.cells[n];
    if (Erasable(look) && (caps.erase_background || look.style.background < 0)) continue;
    bytes += texts.text[look.text].size();
  }
  return bytes;
}

// Of painting row by row and by style, what comes out shorter.
Painter PaintShorter(const Painter& start, const Grid& target, const Grid& shown) {
  const Changes changes = ChangesOf(target, shown);
  Painter by_rows = start, by_style = start;
  PaintRows(by_rows, target, changes);
  if (!PaintByStyle(by_style, target, changes)) return by_rows;
  return by_style.Out().size() < by_rows.Out().size() ? by_style : by_rows;
}

bool SameFrame(const ScreenFrame& a, const ScreenFrame& b) {
  return a.columns == b.columns && a.rows == b.rows && a.shown_rows == b.shown_rows && a.window_rows == b.window_rows &&
         a.colours == b.colours && a.border == b.border &&
         std::memcmp(a.cells.data(), b.cells.data(), sizeof a.cells) == 0;
}

// The grid of the frame encoded last: the previous frame of the next call is most often that one.
struct KeptGrid {
  std::optional<ScreenFrame> frame;
  TerminalCaps caps;
  std::optional<Grid> grid;

  const Grid* Of(const ScreenFrame& wanted, const TerminalCaps& wanted_caps) const {
    return frame && caps == wanted_caps && SameFrame(*frame, wanted) ? &*grid : nullptr;
  }
};

Painter EncodeChange(const ScreenFrame* previous, const ScreenFrame& next, const TerminalCaps& caps,
                     const EncoderState& state, KeptGrid& kept, std::optional<Grid>& kept_next) {
  const bool full =
      previous == nullptr || previous->columns != next.columns || previous->rows != next.rows || !previous->Fits();
  const Palette palette = PaletteOf(next, caps);
  const bool same_colours = !full && previous->colours == next.colours && previous->border == next.border;
  std::optional<Grid> shown_here;
  const Grid* shown_grid = nullptr;
  if (!full) {
    shown_grid = kept.Of(*previous, caps);
    if (shown_grid == nullptr) {
      shown_here = GridOf(*previous, same_colours ? palette : PaletteOf(*previous, caps), caps);
      shown_grid = &*shown_here;
    }
  }
  kept_next = GridOf(next, palette, caps, same_colours ? shown_grid : nullptr, previous);
  const Grid& target = *kept_next;

  Painter painter(caps, next.columns, next.rows, ScreenTop(next.rows));
  // After a change of size the terminal may have moved the cursor.
  if (!full) painter.StartFrom(state);
  if (caps.linux_console && caps.colours == ColourDepth::Basic16 && (full || previous->colours != next.colours)) {
    AppendLinuxPalette(painter.Out(), next);
  }
  if (full) {
    // The terminal cleared in one background; its cells that are such blanks are then left as
    // they are.
    const Style pen = ClearPen(target, next, palette, caps);
    painter.SetPen(pen);
    painter.Out() += "\x1b[2J";
    const Grid shown(next.columns, {' ', pen}, next.window_rows);
    return PaintShorter(painter, target, shown);
  }

  const Grid& shown = *shown_grid;
  std::optional<Scroll> scroll;
  if (caps.scroll_region) scroll = FindScroll(target, shown, caps);
  if (!scroll) return PaintShorter(painter, target, shown);

  // Scrolled, then the cells that still differ; unless that comes out longer than without.
  // Scrolled-in rows take the background most of their blanks have, or the one the terminal has
  // now where some of them have it (no attributes to send), whichever comes out shorter; and the
  // foreground is the one of the first cell in that background, or the terminal's own.
  // What the terminal shows once scrolled: the moved rows once, the new ones for each pen tried.
  Grid moved = shown;
  for (int row = scroll->first; row <= scroll->last; ++row) {
    if (!IsNewRow(*scroll, row)) moved.CopyRow(row, shown, row + scroll->lines);
  }
  auto scrolled_with = [&](const Style* pen) {
    Painter scrolled = painter;
    if (pen != nullptr) scrolled.SetPen(*pen);
    scrolled.ScrollRows(*scroll);
    const Look erased = ErasedLook(pen != nullptr ? *pen : Style{}, caps);
    for (int row = scroll->first; row <= scroll->last; ++row) {
      if (IsNewRow(*scroll, row)) moved.FillRow(row, erased);
    }
    return PaintShorter(scrolled, target, moved);
  };
  Painter scrolled = painter;
  if (caps.erase_background) {
    const Style most = ScrollPen(target, *scroll);
    scrolled = scrolled_with(&most);
    auto try_pen = [&](const Style& pen) {
      Painter other = scrolled_with(&pen);
      if (other.Out().size() < scrolled.Out().size()) scrolled = std::move(other);
    };
    const std::optional<Style>& now = painter.Pen();
    if (now && !now->reverse && !now->underline) {
      // Only the background counts for erasing: the foreground may stay as it is.
      if (now->foreground != most.foreground) try_pen({now->foreground, most.background, false, false});
      if (now->background != most.background && ErasesIn(target, *scroll, now->background)) try_pen(*now);
    }
  } else {
    // The terminal's own colours, with no attribute that erasing might take along.
    const Style plain_pen;
    scrolled = scrolled_with(&plain_pen);
  }
  // Without the scroll every changed cell that cannot be erased is written: where the scroll
  // comes out shorter than that, painting without it cannot win.
  if (scrolled.Out().size() < painter.Out().size() + WrittenAtLeast(target, shown, caps)) {
    return scrolled;
  }
  Painter plain = PaintShorter(painter, target, shown);
  return scrolled.Out().size() < plain.Out().size() ? scrolled : plain;
}

}  // namespace

std::string EncodeFrame(const ScreenFrame* previous, const ScreenFrame& next, const TerminalCaps& caps) {
  EncoderState state;
  return EncodeFrame(previous, next, caps, state);
}

std::string EncodeFrame(const ScreenFrame* previous, const ScreenFrame& next, const TerminalCaps& caps,
                        EncoderState& state) {
  if (!next.Fits()) {
    if (previous != nullptr && previous->columns == next.columns && previous->rows == next.rows) return {};
    state = {};
    return EncodeTooSmall(next.columns, next.rows, caps);
  }
  thread_local KeptGrid kept;
  std::optional<Grid> next_grid;
  Painter painter = EncodeChange(previous, next, caps, previous != nullptr ? state : EncoderState{}, kept, next_grid);
  state = painter.State();
  kept.frame = next;
  kept.caps = caps;
  kept.grid = std::move(next_grid);
  return Synchronized(std::move(painter.Out()), caps);
}

std::string EncodeTooSmall(int columns, int rows, const TerminalCaps& caps) {
  std::string have = std::to_string(columns) + (caps.utf8 ? " × " : " x ") + std::to_string(rows);
  // The smallest terminal that shows the screen, in a window of its rows.
  const std::string needed = std::to_string(ScreenColumns) + (caps.utf8 ? " × " : " x ") + std::to_string(WindowMinimumRows);
  std::string text = caps.utf8 ? "Das Fenster ist zu klein: " + needed + " nötig, " + have + " vorhanden."
                               : "Das Fenster ist zu klein: " + needed + " noetig, " + have + " vorhanden.";
  // An 8-bit charset has "ö" and "×" (Latin-1 both; its bytes are one column each).
  if (!caps.utf8 && !caps.charset.empty()) {
    text = InCharset("Das Fenster ist zu klein: " + std::to_string(ScreenColumns) + " × " +
                         std::to_string(WindowMinimumRows) + " nötig, " + std::to_string(columns) + " × " +
                         std::to_string(rows) + " vorhanden.",
                     std::string_view(caps.charset));
  }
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
