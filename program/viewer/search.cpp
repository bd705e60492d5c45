// Searching the article in the viewer: the prompt on the frame's bottom row, finding the word
// from line to line, and the mark on the word found.
#include "program/viewer/search.h"

#include <algorithm>

#include "program/core/find_word.h"
#include "platform/machine.h"
#include "program/screen/cells.h"
#include "program/viewer/show_article.h"

namespace magazin {

namespace {

constexpr int PromptWidth = look::SearchPromptLastColumn - look::SearchPromptFirstColumn + 1;

// `from.start` counts only on the first line; the loop's step sets it to 0 for the later ones.
// `last_line` is searched too, and when it lies before `from.line` nothing is searched, as with an
// article of no lines, where it is -1.
std::optional<TextPlace> FirstPlace(const std::vector<std::string>& lines, std::string_view word, TextPlace from,
                                    int last_line) {
  int start = from.start;
  for (int line = from.line; line <= last_line; ++line, start = 0) {
    const std::string& text = lines[static_cast<std::size_t>(line)];
    if (const auto found = FindWord(text, word, static_cast<std::size_t>(start))) {
      return TextPlace{line, static_cast<int>(*found)};
    }
  }
  return std::nullopt;
}

}  // namespace

SearchFound FindInArticle(const std::vector<std::string>& lines, std::string_view word, TextPlace from) {
  const int last = static_cast<int>(lines.size()) - 1;
  if (const auto place = FirstPlace(lines, word, from, last)) return {place, false};
  // From the start on, the line searched from included: a place in it before `from.start`
  // comes only now.
  if (const auto place = FirstPlace(lines, word, {0, 0}, std::min(from.line, last))) return {place, true};
  return {};
}

std::int16_t TopLineFor(int line, std::int16_t line_count) {
  const int end_top = line_count > ViewerRows ? line_count - ViewerRows : 0;
  return static_cast<std::int16_t>(std::clamp(line, 0, end_top));
}

// Editing touches only `typed_`; `word_` changes on Enter with a word. After a cancelled prompt
// `n` therefore still goes on with the former word from its last place.
std::int16_t ArticleSearch::PromptKey(Machine& machine, const KeyRead& key, std::int16_t top_line) {
  if (key == OrdinaryKey(key::Escape)) {
    prompting_ = false;
    PutRowBack(machine);
    return top_line;
  }
  if (key == OrdinaryKey(key::Enter)) {
    prompting_ = false;
    if (typed_.empty()) {
      PutRowBack(machine);
      return top_line;
    }
    word_ = typed_;
    // Searching from the start of the top line finds a word already on the page before one further
    // down.
    return GoTo(machine, {top_line, 0}, top_line);
  }
  if (key == OrdinaryKey(key::Backspace)) {
    if (!typed_.empty()) typed_.pop_back();
  } else if (key.size() == 1 && static_cast<std::uint8_t>(key[0]) >= 32 && static_cast<std::uint8_t>(key[0]) <= 254) {
    // At the limit the key is dropped, and the row is drawn again unchanged.
    if (static_cast<int>(typed_.size()) < SearchWordLimit) typed_ += key[0];
  } else {
    return top_line;
  }
  ShowOnRow(machine, std::string(SearchPromptText) + typed_ + PromptCursor);
  return top_line;
}

std::int16_t ArticleSearch::PageInput(Machine& machine, const KeyRead& key, std::int16_t top_line) {
  PutRowBack(machine);
  if (key == OrdinaryKey('/')) {
    prompting_ = true;
    typed_.clear();
    ShowOnRow(machine, std::string(SearchPromptText) + PromptCursor);
    return top_line;
  }
  if (key == OrdinaryKey('n') && !word_.empty()) {
    // On from just after the place found last; after a word found nowhere, from the top line
    // as a new search.
    const TextPlace from = found_ ? TextPlace{found_->line, found_->start + 1} : TextPlace{top_line, 0};
    return GoTo(machine, from, top_line);
  }
  return top_line;
}

// `found_` is replaced even by a failed search, so the next MarkPage leaves no mark and the next
// `n` starts from the top line.
std::int16_t ArticleSearch::GoTo(Machine& machine, TextPlace from, std::int16_t top_line) {
  const SearchFound result = FindInArticle(lines_, word_, from);
  found_ = result.place;
  if (!found_) {
    // The note is longer than the prompt's text, so the longest word does not fit: 17 +
    // (PromptWidth - 10) is 7 over, and ShowOnRow cuts those 7 characters off.
    ShowOnRow(machine, std::string(NotFoundNote) + word_);
    return top_line;
  }
  if (result.wrapped) {
    ShowOnRow(machine, WrappedNote);
  } else {
    // After Enter the prompt is still on the row and has to go; after `n` PageInput has already
    // cleared it and this does nothing.
    PutRowBack(machine);
  }
  return TopLineFor(found_->line, static_cast<std::int16_t>(lines_.size()));
}

// The old mark goes first, before either early return, so it also disappears when the word is off
// the page or no longer found. Its cells come from `marked_`, because `found_` and `word_` may
// have changed since.
void ArticleSearch::MarkPage(Machine& machine, std::int16_t top_line) {
  if (marked_) {
    const auto row = static_cast<std::int16_t>(marked_->row);
    const auto column = static_cast<std::int16_t>(marked_->column);
    PaintAttribute(machine, row, column, row, static_cast<std::int16_t>(column + marked_->length - 1),
                   look::TextAttribute);
    marked_.reset();
  }
  if (!found_) return;
  const int shown = found_->line - top_line;
  if (shown < 0 || shown >= ViewerRows) return;
  // The length is cut at the article's right edge: a word of 5 starting 3 cells before it marks 3,
  // so the paint stays off the cells beyond.
  const Marked mark{look::ArticleRowSpan.first + shown, look::ArticleColumn + found_->start,
                    std::min(static_cast<int>(word_.size()), ArticleWidth - found_->start)};
  const auto row = static_cast<std::int16_t>(mark.row);
  const auto column = static_cast<std::int16_t>(mark.column);
  PaintAttribute(machine, row, column, row, static_cast<std::int16_t>(column + mark.length - 1),
                 look::SearchMarkAttribute);
  marked_ = mark;
}

void ArticleSearch::ShowOnRow(Machine& machine, std::string_view text) {
  // Only the first text since the row was last put back saves the cells. A note that follows the
  // prompt would otherwise save the prompt as the row to restore.
  if (!saved_row_) {
    saved_row_.emplace();
    for (int i = 0; i < PromptWidth; ++i) {
      (*saved_row_)[static_cast<std::size_t>(i)] =
          machine.video.ReadWord(CellOffset(look::SearchPromptRow, look::SearchPromptFirstColumn + i));
    }
  }
  std::string cells(text.substr(0, PromptWidth));
  // Padding to the full width wipes what is left of a longer text shown before.
  cells.resize(PromptWidth, ' ');
  PutColouredText(machine, look::SearchPromptRow, look::SearchPromptFirstColumn, cells, look::SearchPromptAttribute);
}

// Does nothing when no text is up, so callers need not check. Each word holds a cell's character
// and attribute together, and dropping the copy lets the next text save the row afresh.
void ArticleSearch::PutRowBack(Machine& machine) {
  if (!saved_row_) return;
  for (int i = 0; i < PromptWidth; ++i) {
    machine.video.WriteWord(CellOffset(look::SearchPromptRow, look::SearchPromptFirstColumn + i),
                            (*saved_row_)[static_cast<std::size_t>(i)]);
  }
  saved_row_.reset();
}

}  // namespace magazin
