// DOS file names on a host file system: the issue directory is the root of the drive.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace magazin {

// Whether a host file name matches one DOS name component, which may hold * and ?.
// Letters compare without regard to case. The name splits at its last full stop into base and
// extension, the pattern at its first; each half matches on its own: ? stands for any one
// character or for nothing at the end of the half, * for the rest of the half. "*" alone thus
// finds only names without an extension and "*.*" every name, as DOS's find-first does.
// A pattern byte above 127 is a code page 437 character and also matches its UTF-8 form.
bool MatchesDosPattern(std::string_view pattern, std::string_view host_name);

// Whether a DOS name holds a wildcard character.
bool HasWildcards(std::string_view dos_name);

// The host path of the regular file a DOS name names under `root`, or nothing.
// `\` and `/` part directories; a drive prefix ("C:", "a:") names the same root; a name with or
// without a leading backslash starts at the root, which is also the current directory; `.` stays
// and `..` goes up, never above the root. Each component matches case-insensitively; only the
// last may hold wildcards, and then the first match in name order is taken. Host names starting
// with a full stop are hidden; only regular files count (links are followed), so a directory,
// device, FIFO or socket is never found.
std::optional<std::string> ResolveDosName(const std::string& root, std::string_view dos_name);

}  // namespace magazin
