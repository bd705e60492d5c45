// The reasons the system gives for a failed file operation, as the reader says them in German.
#pragma once

#include <string>

namespace magazin {

// The reason behind an errno value, to follow "kann nicht geschrieben werden: ": the reader's own
// German words for the reasons a user meets (a missing file, no permission, a full disk, a
// read-only file system, a directory, a name too long, an input/output error), the C library's
// text only for the rarer rest.
std::string SystemReason(int error_number);

}  // namespace magazin
