// The article viewer: one article in a framed window over rows 2 to 28, paged by keys and mouse, searched by word.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace magazin {

struct Program;

inline constexpr int ArticleLineLimit = 2000;  // lines after the 2000th are not read
inline constexpr int ArticleWidth = 76;
inline constexpr int ViewerRows = 25;
inline constexpr int PageStep = ViewerRows - 1;  // the last line of a page is the first of the next

// The article's lines as the viewer shows them: at most 2000, each cut or filled with blanks to
// 76 characters. A file that cannot be opened or read ends the run with the run-time error.
std::vector<std::string> LoadArticle(Program& program, const std::string& file_name);

// The same lines handed to `take` one at a time as they are read, before they are filled out
// with blanks: each cut to 76 characters where it lies in the file's buffer, so that reading an
// article through costs no line of its own.
void ReadArticle(Program& program, const std::string& file_name, const std::function<void(std::string_view)>& take);

// Shows the article and returns when the reader leaves it, with every cell of the screen as it
// was at the call. The mouse pointer must be hidden at the call and is hidden on return. It
// starts at line 1, or with `top_line` lines above the window (as far as End goes) when the
// reader comes back to where a run before was left.
void ShowArticle(Program& program, const std::string& file_name, int top_line = 0);

// What a key or a mouse poll does to the viewer: scroll to a new top line, or leave.
struct ViewerStep {
  std::int16_t top_line;
  bool leave;
};
ViewerStep ViewerKey(const KeyRead& key, std::int16_t top_line, std::int16_t line_count);
ViewerStep ViewerMouse(std::uint16_t buttons, std::int16_t row, std::int16_t column, std::int16_t top_line,
                       std::int16_t line_count);

}  // namespace magazin
