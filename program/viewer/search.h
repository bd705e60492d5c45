// Searching the article in the viewer: the prompt on the frame's bottom row, finding the word
// from line to line, and the mark on the word found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/core/look.h"
#include "platform/keyboard.h"

namespace magazin {

class Machine;

// A place in the article: a line and the byte of it where a word starts, both counted from 0.
struct TextPlace {
  int line = 0;
  int start = 0;
  bool operator==(const TextPlace&) const = default;
};

// Where the word next stands from `from` on to the article's end or, when it stands nowhere
// there, from the start on up to `from` (`wrapped`); no place when it stands nowhere at all.
struct SearchFound {
  std::optional<TextPlace> place;
  bool wrapped = false;
};
SearchFound FindInArticle(const std::vector<std::string>& lines, std::string_view word, TextPlace from);

// The top line that puts `line` at the top of the page, or as near to it as End goes.
std::int16_t TopLineFor(int line, std::int16_t line_count);

// What the search writes on the frame's bottom row, from its first column between the corners.
inline constexpr std::string_view SearchPromptText = " Suchen: ";
inline constexpr std::string_view WrappedNote = " Wieder von vorn";
inline constexpr std::string_view NotFoundNote = " Nicht gefunden: ";  // and the word
inline constexpr char PromptCursor = '_';
// The longest word the prompt takes: the text, the word and the cursor fill the row.
inline constexpr int SearchWordLimit = look::SearchPromptLastColumn - look::SearchPromptFirstColumn + 1 -
                                       static_cast<int>(SearchPromptText.size()) - 1;

// The search in one article while the viewer shows it. It writes nothing before the reader
// presses `/`, so a reader who never does sees every cell as without it.
class ArticleSearch {
 public:
  explicit ArticleSearch(const std::vector<std::string>& lines) : lines_(lines) {}

  bool Prompting() const { return prompting_; }
  // A wait's input while the prompt is up: printable keys (codes 32-254) and Backspace edit the
  // word, Enter looks for it (an empty word cancels), Esc cancels; the mouse does nothing here.
  // Returns the top line.
  std::int16_t PromptKey(Machine& machine, const KeyRead& key, std::int16_t top_line);
  // A wait's input on the page, once the viewer has acted on it: any takes a note down, `/`
  // opens the prompt, `n` goes on to the next place of the last word. Returns the top line.
  std::int16_t PageInput(Machine& machine, const KeyRead& key, std::int16_t top_line);
  // Marks the word found where the page just drawn shows it, and takes the mark off the cells
  // it had before.
  void MarkPage(Machine& machine, std::int16_t top_line);

 private:
  std::int16_t GoTo(Machine& machine, TextPlace from, std::int16_t top_line);
  void ShowOnRow(Machine& machine, std::string_view text);
  void PutRowBack(Machine& machine);

  struct Marked {
    int row, column, length;
  };

  const std::vector<std::string>& lines_;
  bool prompting_ = false;
  std::string typed_;  // the word in the prompt
  std::string word_;   // the word last looked for
  std::optional<TextPlace> found_;
  std::optional<Marked> marked_;
  // The bottom row's cells between the corners, as they were before the prompt or a note.
  std::optional<std::array<std::uint16_t, look::SearchPromptLastColumn - look::SearchPromptFirstColumn + 1>> saved_row_;
};

}  // namespace magazin
