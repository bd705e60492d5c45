// What the reader says beyond the original's own messages when an issue does not read as it should.
#include "session/issue_hints.h"

#include <cstdint>
#include <cstring>

namespace magazin {

namespace {

// Whether the bytes hold a line feed but no carriage return: a copy whose line ends were converted.
bool LineFeedsOnly(std::string_view bytes) {
  return bytes.find('\n') != std::string_view::npos && bytes.find('\r') == std::string_view::npos;
}

// Whether the bytes are UTF-8 with at least one character beyond ASCII. A sequence cut off at
// the end of what was read still counts.
bool LooksLikeUtf8(std::string_view bytes) {
  bool beyond_ascii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    // Plain ASCII, eight bytes at a time, as most of a text is.
    while (i + 8 <= bytes.size()) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, bytes.data() + i, 8);
      if ((eight & 0x8080808080808080u) != 0) break;
      i += 8;
    }
    if (i == bytes.size()) break;
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || (length == 2 && lead < 0xC2)) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (i + k == bytes.size()) return beyond_ascii || length > 1;
      if ((static_cast<std::uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    beyond_ascii = beyond_ascii || length > 1;
    i += length;
  }
  return beyond_ascii;
}

// The lines as the program reads them, one after another: a CR ends one, and an LF right after
// it belongs to it; with `line_feed_ends`, an LF alone ends one too. A Ctrl-Z ends the text.
class LinesOf {
 public:
  LinesOf(std::string_view bytes, bool line_feed_ends)
      : bytes_(bytes.substr(0, bytes.find('\x1A'))), line_feed_ends_(line_feed_ends) {}
  // The next line, or nothing after the last.
  std::optional<std::string_view> Next() {
    if (at_ >= bytes_.size()) return std::nullopt;
    const std::size_t start = at_;
    std::size_t end = start;
    while (end < bytes_.size() && bytes_[end] != '\r' && !(line_feed_ends_ && bytes_[end] == '\n')) ++end;
    at_ = end + 1;
    if (end < bytes_.size() && bytes_[end] == '\r' && at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    ++number_;
    return bytes_.substr(start, end - start);
  }
  // The number of the line Next gave last, from 1.
  std::size_t Number() const { return number_; }

 private:
  std::string_view bytes_;
  bool line_feed_ends_;
  std::size_t at_ = 0;
  std::size_t number_ = 0;
};

std::string_view Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string Where(std::string_view name, std::size_t line_number) {
  return std::string(name) + ", Zeile " + std::to_string(line_number) + ": ";
}

// The contents file's line at fault: for a format error the first entry line with no blank
// between a file name and a title; for a read past the end, where the file ends.
std::optional<std::string> FaultOf(std::string_view name, LinesOf lines, RunEnd end) {
  // The next line that is not blank, or nothing at the end.
  auto next_not_blank = [&lines]() -> std::optional<std::string_view> {
    for (;;) {
      const std::optional<std::string_view> line = lines.Next();
      if (!line || !Trimmed(*line).empty()) return line;
    }
  };
  if (!next_not_blank()) {
    if (end != RunEnd::InputPastEnd) return std::nullopt;
    return std::string(name) + (lines.Number() == 0 ? " ist leer: es fehlt der Titel des Hefts"
                                                    : " enthält nur leere Zeilen: es fehlt der Titel des Hefts");
  }
  const std::size_t title = lines.Number();
  std::optional<std::string_view> line = next_not_blank();
  if (!line) {
    if (end != RunEnd::InputPastEnd) return std::nullopt;
    return Where(name, title) + "nach dem Titel des Hefts endet die Datei, es fehlt der erste Eintrag";
  }
  if (end != RunEnd::FormatError) return std::nullopt;
  for (std::size_t slot = 1; line && slot <= 100; line = lines.Next(), ++slot) {
    const std::string_view entry = Trimmed(*line);
    if (entry.empty() || entry == "-" || entry.find(' ') != std::string_view::npos) continue;
    if (entry.find('\t') != std::string_view::npos) {
      return Where(name, lines.Number()) + "zwischen Dateiname und Titel steht ein Tabulator";
    }
    return Where(name, lines.Number()) + "nach dem Dateinamen " + std::string(entry) + " fehlt der Titel";
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ContentsFileHints(std::string_view name, std::string_view bytes, RunEnd end,
                                           TextMode reading) {
  std::vector<std::string> hints;
  if (std::optional<std::string> hint = TextFileHint(name, bytes, reading)) hints.push_back(*hint);
  // Read without --lf, a file of line feeds alone is one long line: that is the fault to name.
  const bool one_long_line = !reading.line_feed_ends && LineFeedsOnly(bytes);
  if (!one_long_line && (end == RunEnd::FormatError || end == RunEnd::InputPastEnd)) {
    if (std::optional<std::string> fault = FaultOf(name, LinesOf(bytes, reading.line_feed_ends), end)) {
      hints.push_back(*fault);
    }
  }
  return hints;
}

std::optional<std::string> TextFileHint(std::string_view name, std::string_view bytes, TextMode reading) {
  if (!reading.line_feed_ends && LineFeedsOnly(bytes)) return std::string(name) + " hat Zeilenenden ohne CR: mit --lf lesen";
  if (!reading.utf8 && LooksLikeUtf8(bytes)) return std::string(name) + " ist in UTF-8 geschrieben: mit --utf8 lesen";
  return std::nullopt;
}

std::string MissingContentsHint(std::string_view searched, const std::vector<std::string>& names_tried) {
  std::string names;
  for (const std::string& tried : names_tried) names += (names.empty() ? "" : ", ") + tried;
  return "Gesucht in " + std::string(searched) + " nach " + names;
}

}  // namespace magazin
