// The article viewer: one article in a framed window over rows 2 to 28, paged by keys and mouse, searched by word.
#include "program/viewer/show_article.h"

#include <algorithm>

#include "program/core/look.h"
#include "program/core/pgm_ctr.h"
#include "program/core/program_state.h"
#include "program/mouse/mouse.h"
#include "platform/machine.h"
#include "platform/runtime_files.h"
#include "program/screen/cells.h"
#include "program/screen/frame.h"
#include "program/viewer/help_screen.h"
#include "program/viewer/search.h"

namespace magazin {

namespace {

// Loads an article into fixed-width lines, then loops: draw a page, wait for one input, turn it
// into a new top line or an exit. ViewerKey and ViewerMouse keep no state; they map an input and
// the current position to a ViewerStep, which ShowArticle applies. The position is the number of
// lines above the window, so 0 shows the start. ShowArticle also copies it to
// program.ArticleTopLine on each pass and resets that when the loop ends.
static_assert(look::ArticleRowSpan.last - look::ArticleRowSpan.first + 1 == ViewerRows, "one row per shown line");

// Clamped at the start: from 30 it goes to 6, and from 6 to 0 rather than -18.
std::int16_t PageUp(std::int16_t top_line) { return static_cast<std::int16_t>(std::max(top_line - PageStep, 0)); }

std::int16_t PageDown(std::int16_t top_line, std::int16_t line_count) {
  // An article that fits the window stays put; with 10 lines the bound below would be -15. With
  // 100 lines the bound is 75, so 60 goes to 75 and not 84.
  if (line_count <= ViewerRows) return top_line;
  return static_cast<std::int16_t>(std::min(top_line + PageStep, line_count - ViewerRows));
}

}  // namespace

void ReadArticle(Program& program, const std::string& file_name, const std::function<void(std::string_view)>& take) {
  Machine& machine = program.machine;
  OpenForInput(machine, file_name, pgm_ctr::OpenArticle);
  ReadTextLines(machine, pgm_ctr::ReadArticle, ArticleWidth, ArticleLineLimit, take);
  CloseAllFiles(machine);
}

std::vector<std::string> LoadArticle(Program& program, const std::string& file_name) {
  std::vector<std::string> lines;
  ReadArticle(program, file_name, [&lines](std::string_view kept) {
    std::string& line = lines.emplace_back();
    line.reserve(ArticleWidth);
    // The view points into the file's buffer, so the text is copied; the padding then lets each
    // line overwrite all of the one drawn before it when the page scrolls.
    line.assign(kept);
    line.resize(ArticleWidth, ' ');
  });
  return lines;
}

ViewerStep ViewerKey(const KeyRead& key, std::int16_t top_line, std::int16_t line_count) {
  if (key == ExtendedKey(scan::Up)) return {static_cast<std::int16_t>(top_line > 0 ? top_line - 1 : top_line), false};
  if (key == ExtendedKey(scan::Down) || key == OrdinaryKey(key::Enter) || key == OrdinaryKey(key::Space)) {
    return {static_cast<std::int16_t>(top_line < line_count - ViewerRows ? top_line + 1 : top_line), false};
  }
  if (key == ExtendedKey(scan::PageUp)) return {PageUp(top_line), false};
  if (key == ExtendedKey(scan::PageDown)) return {PageDown(top_line, line_count), false};
  if (key == ExtendedKey(scan::Home)) return {0, false};
  if (key == ExtendedKey(scan::End)) {
    // A short article has no last page to jump to, and the subtraction would go negative.
    return {static_cast<std::int16_t>(line_count > ViewerRows ? line_count - ViewerRows : top_line), false};
  }
  if (key == OrdinaryKey(key::Backspace) || key == OrdinaryKey(key::Escape)) return {top_line, true};
  return {top_line, false};
}

ViewerStep ViewerMouse(std::uint16_t buttons, std::int16_t row, std::int16_t column, std::int16_t top_line,
                       std::int16_t line_count) {
  // Compared as whole values, so both buttons held together do nothing.
  if (buttons == RightButton) return {top_line, true};
  if (buttons != LeftButton) return {top_line, false};
  if (look::OnCloseSymbol(row, column)) return {top_line, true};
  if (look::PageUpRows.Holds(row)) return {PageUp(top_line), false};
  if (look::PageDownRows.Holds(row)) return {PageDown(top_line, line_count), false};
  return {top_line, false};
}

void ShowArticle(Program& program, const std::string& file_name, int start_line) {
  Machine& machine = program.machine;
  const std::vector<std::string> lines = LoadArticle(program, file_name);
  const auto line_count = static_cast<std::int16_t>(lines.size());
  std::int16_t top_line = TopLineFor(start_line, line_count);
  ArticleSearch search(lines);

  const auto saved_screen = machine.video.ReadBlock();
  // From row 3, column 2 to row 27, column 79 in reading order: the frame drawn next covers
  // the edge cells between.
  for (std::int32_t offset = CellOffset(3, 2); offset <= CellOffset(27, 79); offset += 2) {
    machine.video.WriteWord(offset, look::ClearedCell);
  }
  DrawFrame(machine, 2, 1, 28, 80, Arrows::Shown);
  // Ends the name at column 78, leaving one frame cell before the corner: 12 characters start at
  // column 67.
  PutText(machine, 2, static_cast<std::int16_t>(79 - static_cast<std::int32_t>(file_name.size())), file_name);

  for (;;) {
    for (int i = 1; i <= ViewerRows; ++i) {
      std::size_t slot = static_cast<std::size_t>(top_line + i);
      const auto row = static_cast<std::int16_t>(look::ArticleRowSpan.first + i - 1);
      if (slot <= lines.size()) PutText(machine, row, look::ArticleColumn, lines[slot - 1]);
    }
    // After the text, because drawing the page would cover marks made earlier.
    search.MarkPage(machine, top_line);
    program.ArticleTopLine = top_line;
    const WaitedInput input = WaitForInput(program);
    // The help takes the whole poll, also over the search's prompt, where `?` is a letter of the word.
    if (input.key == ExtendedKey(scan::F1) || (IsHelpKey(input.key) && !search.Prompting())) {
      ShowHelp(program);
      continue;
    }
    // While the search asks for its word it takes every input; otherwise the viewer acts first.
    if (search.Prompting()) {
      top_line = search.PromptKey(machine, input.key, top_line);
      continue;
    }
    ViewerStep step = ViewerKey(input.key, top_line, line_count);
    if (step.leave) break;
    // Takes the key's result, so a key and a click in one poll add up: in a long article Down
    // moves 0 to 1, then a click on the page-down rows gives 25.
    step = ViewerMouse(input.buttons, program.MouseRow, program.MouseColumn, step.top_line, line_count);
    top_line = step.top_line;
    if (step.leave) break;
    // The viewer ignores `/` and `n`; a click in the same poll has acted by now.
    top_line = search.PageInput(machine, input.key, top_line);
  }
  program.ArticleTopLine.reset();
  machine.video.WriteBlock(saved_screen);
}

}  // namespace magazin
