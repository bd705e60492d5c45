// The window of the screen's 28 rows that a terminal with fewer rows shows: how much of the
// screen a terminal can show, which rows the window holds, and the frame it gets to show.
#pragma once

#include <vector>

#include "program/core/look.h"
#include "host/terminal/screen_frame.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"

namespace magazin {

// A terminal at least 80 columns wide and this many rows high shows the screen, whole or in a
// window; a smaller one the notice of the size needed.
inline constexpr int WindowMinimumRows = 20;

enum class TerminalFit {
  Whole,     // the whole screen, centred
  Window,    // a window of the screen's rows
  TooSmall,  // the notice
};
TerminalFit FitOf(int columns, int rows);

// What the window follows on the screen shown now: the menu's selected entry (on any screen
// but the viewer's, where one is seen), or the article's text rows.
enum class ScreenKind {
  Menu,
  Viewer,
  SearchPrompt,  // the viewer asking for a word, or noting what it found, in its bottom row
  Help,          // the help, over the menu, the article or the shelf
};

// What the reader did in an article since the window was last chosen.
enum class ArticleMove {
  None,
  Opened,   // the viewer has just come up
  Back,     // a line toward the start
  Forward,  // a line toward the end
  Start,    // to the start
  End,      // to the end
};

// The move a key makes in an article, as the viewer takes it: Up a line back; Down, Enter and
// the space bar a line on; Home and End to the start and the end. Paging moves the text by
// nearly a screen and leaves the window where it is.
ArticleMove ArticleMoveOf(const KeyRead& key);

// Paging moves the text by a page less a line and leaves the window where it is; where the text
// moved less than that, at its end or its start, the window goes there too, so that the last line
// or the first is seen: End after Page Down, unless the bottom text row is blank; Start after
// Page Up. Told from video memory before the key and after the viewer has acted on it; None for
// any other key, and where the text moved a whole page.
ArticleMove PageMoveOf(const KeyRead& key, const VideoMemory& before, const VideoMemory& after);

// The window's moves, in their order, for keys the viewer has acted on together, told from video
// memory before the first of them (null where it is not known) and after the last:
// - a line back or on (Up; Down, Enter, the space bar) moves the text while it can, and the
//   window a row only for each line the text could not go, standing at its start or its end: so
//   each such key brings one line into view, and the rows at either end come into view. Counted
//   where the keys all go one way and the text went at most as far as its rows hold; beyond
//   that the window goes to that end; with other keys among them, or the screen before unknown,
//   the window stays;
// - a page as PageMoveOf tells, where it came alone; Home and End to the start and the end.
std::vector<ArticleMove> WindowMovesOf(const std::vector<KeyRead>& keys, const VideoMemory* before,
                                       const VideoMemory& after);

// Whether a move of the window at `first`, `height` rows high, toward the end (a row on, End) or
// the start (a row back, Start) would bring text into view: some text row beyond it that way
// holds more than blanks. So a short article keeps its first line in view. True for any other
// move.
bool TextBeyondWindow(const VideoMemory& video, int first, int height, ArticleMove move);

// The first screen row (from 1) of a window `height` rows high on the screen shown now, moved
// from `previous_first` as little as it must:
// - menu: to hold the selected entry's row, `selected_row` (0 when none is seen: it stays);
// - viewer: to hold every text row of the article where they fit; where they do not, the window
//   stays within them, goes a row with each move back or on, and to their start or end with
//   the article's;
// - the viewer's search prompt: to hold the bottom row, where it is;
// - the help: to hold its title and its text from the top of its frame.
int ChooseWindow(int previous_first, int height, ScreenKind kind, int selected_row, ArticleMove move);

// The screen row a terminal row of the window (both from 1) shows.
constexpr int ScreenRowOf(int terminal_row, int first) { return first + terminal_row - 1; }

// The rows `first` to `first + height - 1` of a frame of the whole screen, laid into the rows of
// the terminal, with a mark in the last column of the first row when rows above are cut off and
// of the last row when rows below are.
ScreenFrame WindowFrame(const ScreenFrame& whole, int first, int height);

// The marks: the scroll arrows in the title bar's colours, unlike any cell of the frames.
inline constexpr FrameCell CutAboveMark{glyph::ArrowUp, look::TitleBarAttribute};
inline constexpr FrameCell CutBelowMark{glyph::ArrowDown, look::TitleBarAttribute};

}  // namespace magazin
