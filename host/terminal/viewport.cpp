// The window of the screen's 28 rows that a terminal with fewer rows shows.
#include "host/terminal/viewport.h"

#include <algorithm>
#include <cstring>

namespace magazin {

namespace {

constexpr int Length(look::RowSpan span) { return span.last - span.first + 1; }

// Whether two rows hold the same text: their cells between the frame's edges.
bool SameText(const VideoMemory& a, int row_a, const VideoMemory& b, int row_b) {
  constexpr std::size_t length = 2 * (ScreenColumns - 2);
  return std::memcmp(a.Bytes().data() + CellOffset(row_a, 2), b.Bytes().data() + CellOffset(row_b, 2), length) == 0;
}

// Whether a row holds no text: blanks between the frame's edges.
bool BlankText(const VideoMemory& video, int row) {
  for (int column = 2; column < ScreenColumns; ++column) {
    const std::uint8_t code = video.ReadByte(CellOffset(row, column));
    if (code != 0 && code != ' ') return false;
  }
  return true;
}

// The lines the text went on (or back) from one screen to the other: the most of 0 to `at_most`
// by which every text row of `after` is one of `before` moved so far; -1 where none is.
int LinesGone(const VideoMemory& before, const VideoMemory& after, bool forward, int at_most) {
  const look::RowSpan text = look::ArticleRowSpan;
  for (int lines = at_most; lines >= 0; --lines) {
    bool moved = true;
    for (int row = text.first; moved && row + lines <= text.last; ++row) {
      moved = forward ? SameText(after, row, before, row + lines) : SameText(after, row + lines, before, row);
    }
    if (moved) return lines;
  }
  return -1;
}

// The window's first row nearest to `first` that keeps it on the screen.
int OnScreen(int first, int height) { return std::clamp(first, 1, ScreenRows - height + 1); }

int ViewerWindow(int previous_first, int height, ArticleMove move) {
  const look::RowSpan text = look::ArticleRowSpan;
  int lowest = 0, highest = 0;  // the first rows the window may have
  if (height >= Length(text)) {
    // Every text row in the window, with as much of the frame as there is room for.
    lowest = std::max(1, text.last - height + 1);
    highest = std::min(text.first, ScreenRows - height + 1);
  } else {
    lowest = text.first;
    highest = text.last - height + 1;
  }
  int first = previous_first;
  switch (move) {
    case ArticleMove::None:
      break;
    case ArticleMove::Opened:
    case ArticleMove::Start:
      first = lowest;
      break;
    case ArticleMove::End:
      first = highest;
      break;
    case ArticleMove::Back:
      --first;
      break;
    case ArticleMove::Forward:
      ++first;
      break;
  }
  return std::clamp(first, lowest, highest);
}

}  // namespace

TerminalFit FitOf(int columns, int rows) {
  if (columns < ScreenColumns || rows < WindowMinimumRows) return TerminalFit::TooSmall;
  return rows >= ScreenRows ? TerminalFit::Whole : TerminalFit::Window;
}

ArticleMove ArticleMoveOf(const KeyRead& key) {
  if (key == ExtendedKey(scan::Up)) return ArticleMove::Back;
  if (key == ExtendedKey(scan::Down) || key == OrdinaryKey(key::Enter) || key == OrdinaryKey(key::Space)) {
    return ArticleMove::Forward;
  }
  if (key == ExtendedKey(scan::Home)) return ArticleMove::Start;
  if (key == ExtendedKey(scan::End)) return ArticleMove::End;
  return ArticleMove::None;
}

ArticleMove PageMoveOf(const KeyRead& key, const VideoMemory& before, const VideoMemory& after) {
  const bool forward = key == ExtendedKey(scan::PageDown);
  if (!forward && key != ExtendedKey(scan::PageUp)) return ArticleMove::None;
  const look::RowSpan text = look::ArticleRowSpan;
  // A whole page brings the last line of the one before to the top, or its first to the bottom.
  if (forward) {
    if (SameText(after, text.first, before, text.last) || BlankText(after, text.last)) return ArticleMove::None;
    return ArticleMove::End;
  }
  return SameText(after, text.last, before, text.first) ? ArticleMove::None : ArticleMove::Start;
}

std::vector<ArticleMove> WindowMovesOf(const std::vector<KeyRead>& keys, const VideoMemory* before,
                                       const VideoMemory& after) {
  std::vector<ArticleMove> moves;
  if (keys.empty()) return moves;
  const ArticleMove way = ArticleMoveOf(keys.front());
  const bool one_way = (way == ArticleMove::Forward || way == ArticleMove::Back) &&
                       std::all_of(keys.begin(), keys.end(), [way](const KeyRead& key) { return ArticleMoveOf(key) == way; });
  if (one_way) {
    if (before == nullptr) return moves;
    const int count = static_cast<int>(keys.size());
    const int rows = Length(look::ArticleRowSpan);
    const int gone = LinesGone(*before, after, way == ArticleMove::Forward, std::min(count, rows - 1));
    if (gone >= 0) {
      moves.assign(static_cast<std::size_t>(count - gone), way);
    } else if (count >= rows) {
      moves.push_back(way == ArticleMove::Forward ? ArticleMove::End : ArticleMove::Start);
    }
    return moves;
  }
  for (const KeyRead& key : keys) {
    const bool alone = keys.size() == 1 && before != nullptr;
    const ArticleMove page = alone ? PageMoveOf(key, *before, after) : ArticleMove::None;
    const ArticleMove move = page != ArticleMove::None ? page : ArticleMoveOf(key);
    if (move == ArticleMove::Start || move == ArticleMove::End) moves.push_back(move);
  }
  return moves;
}

bool TextBeyondWindow(const VideoMemory& video, int first, int height, ArticleMove move) {
  const look::RowSpan text = look::ArticleRowSpan;
  int from = 0, to = -1;  // the text rows beyond the window that way
  if (move == ArticleMove::Forward || move == ArticleMove::End) {
    from = std::max(first + height, text.first);
    to = text.last;
  } else if (move == ArticleMove::Back || move == ArticleMove::Start) {
    from = text.first;
    to = std::min(first - 1, text.last);
  } else {
    return true;
  }
  for (int row = from; row <= to; ++row) {
    if (!BlankText(video, row)) return true;
  }
  return false;
}

int ChooseWindow(int previous_first, int height, ScreenKind kind, int selected_row, ArticleMove move) {
  if (kind == ScreenKind::Viewer) return ViewerWindow(previous_first, height, move);
  if (kind == ScreenKind::SearchPrompt) return OnScreen(look::SearchPromptRow - height + 1, height);
  if (kind == ScreenKind::Help) return OnScreen(look::HelpFrameRows.first, height);
  if (selected_row < 1) return OnScreen(previous_first, height);
  return OnScreen(std::clamp(previous_first, selected_row - height + 1, selected_row), height);
}

ScreenFrame WindowFrame(const ScreenFrame& whole, int first, int height) {
  ScreenFrame window = whole;
  window.window_rows = height;
  window.shown_rows = std::clamp(whole.shown_rows - (first - 1), 0, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) window.At(row, column) = whole.At(first - 1 + row, column);
  }
  // Rows below the window are not shown; they are blanked so that they never tell frames apart.
  for (int row = height; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) window.At(row, column) = FrameCell{};
  }
  if (first > 1) window.At(0, ScreenColumns - 1) = CutAboveMark;
  if (first + height - 1 < ScreenRows) window.At(height - 1, ScreenColumns - 1) = CutBelowMark;
  return window;
}

}  // namespace magazin
