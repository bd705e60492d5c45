// --grep: every article of an issue, or of every issue on a shelf, searched for a word, and each
// line that holds it printed as grep prints what it finds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/export.h"

namespace magazin {

// grep's exit statuses.
inline constexpr int GrepFound = 0;
inline constexpr int GrepNothingFound = 1;
inline constexpr int GrepError = 2;

// The word as given on the command line (UTF-8; bytes that are none as they are) in code page
// 437, as the viewer's search compares it; nothing when it holds a character code page 437 does
// not have, which then stands in no article.
std::optional<std::string> SearchWord(std::string_view pattern);

// The whole search: the path opened, each issue read in turn and searched, each line that holds
// the word (matched as FindWord matches it) written on standard output in the locale's character
// set as "FILE:LINE: text" (FOLDER/FILE on a shelf, LINE counted from 1, the text as the screen
// shows it), errors on standard error in German (an issue that cannot be read does not stop the
// others). Returns GrepFound, GrepNothingFound or GrepError (on any error, whatever was found).
int RunGrep(std::string_view pattern, const std::string& issue_path, const ReadingCall& call);

}  // namespace magazin
