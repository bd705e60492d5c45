// The one way a run's output is written: whole or not at all, and "-" as standard output.
#pragma once

#include <string>
#include <string_view>

namespace magazin {

// Writes `bytes` as the output `option` (--dump, --text, --screenshot) asked for at `path`.
// "-" is standard output, flushed and checked. Any other path gets a new file beside it, written,
// flushed to the disk and then renamed over it, so that the target holds either its old bytes or
// all of the new ones; when a step fails the new file is removed and the old one stays as it
// was. A link as the target is written through: the file it leads to is replaced. A device or
// FIFO, and a file reached through /dev or /proc (/dev/stdout), is written in place. Gives an empty
// text on success, else the German message (without the program's name) naming the output and
// the system's reason.
std::string WriteOutputFile(std::string_view option, const std::string& path, std::string_view bytes);

}  // namespace magazin
