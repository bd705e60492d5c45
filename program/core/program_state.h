// The program-wide state, in one place, with the one procedure that writes each part. It sits
// below every room that reads it; each field names the one procedure that writes it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace magazin {

class Machine;

inline constexpr int EntrySlots = 100;
inline constexpr int ListRows = 25;          // the menu's list window, rows 3 to 27
inline constexpr int EntryTitleLength = 32;

// Where the reader stands in an issue: the menu's selection and window, and the top line of the
// article open there, if one is. What --weiter keeps from one run to the next.
struct ReadingPlace {
  int selected_entry = 1;
  int first_visible = 0;
  std::optional<int> top_line;
  bool operator==(const ReadingPlace&) const = default;
};

struct Program {
  explicit Program(Machine& pc) : machine(pc) {}

  Machine& machine;

  // Set by InitDisplay.
  std::string ContentsFile;

  // Set by the start-up while it reads the contents file, then never changed.
  std::string IssueTitle;
  std::array<std::string, EntrySlots + 1> EntryFiles{};   // slots 1 to 100; slot 0 stays empty
  std::array<std::string, EntrySlots + 1> EntryTitles{};  // "-" marks a separator
  std::int16_t EntryCount = 0;
  std::int16_t MenuColumn = 0;

  // Set by the menu loop (and to 1 at the end of the start-up).
  std::int16_t SelectedEntry = 0;
  std::int16_t FirstVisible = 0;

  // Set by the mouse layer.
  std::int16_t MousePresent = 0;
  std::int16_t MouseRow = 0;
  std::int16_t MouseColumn = 0;
  std::uint16_t LastButtons = 0;  // the button word of the driver's last report

  // Not the original's: where the reader stands, for --weiter. The viewer keeps the top line of
  // its article here while it waits; the menu loop, when it starts, goes to `Resume` if it is set.
  std::optional<std::int16_t> ArticleTopLine;
  std::optional<ReadingPlace> Resume;

  // Where the reader stands now.
  ReadingPlace Place() const {
    return {SelectedEntry, FirstVisible,
            ArticleTopLine ? std::optional<int>(*ArticleTopLine) : std::nullopt};
  }

  // Slot k of the entry table; slots outside 1 to 100 read as empty.
  const std::string& EntryFile(int k) const { return InTable(k) ? EntryFiles[k] : Empty(); }
  const std::string& EntryTitle(int k) const { return InTable(k) ? EntryTitles[k] : Empty(); }

 private:
  static bool InTable(int k) { return k >= 1 && k <= EntrySlots; }
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
};

}  // namespace magazin
