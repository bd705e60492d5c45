// What the reader says beyond the original's own messages when an issue does not read as it
// should: one German line each, naming the file, the line and what was found there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

namespace magazin {


// How the run ended, as far as the hints care.
enum class RunEnd { Left, FormatError, InputPastEnd, Other };

// Hints about a contents file from its first bytes: line ends without CR, UTF-8 text, and, after
// a format error or a read past its end, the line at fault and why.
std::vector<std::string> ContentsFileHints(std::string_view name, std::string_view bytes, RunEnd end,
                                           TextMode reading);

// A hint about an article from its first bytes: line ends without CR, or UTF-8 text.
std::optional<std::string> TextFileHint(std::string_view name, std::string_view bytes, TextMode reading);

// The line after "Die Datei ... konnte nicht gefunden werden...": where the reader looked, and
// for which names.
std::string MissingContentsHint(std::string_view searched, const std::vector<std::string>& names_tried);

}  // namespace magazin
