// DOS file names on a host file system: the issue directory is the root of the drive.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// No name longer than this names a file. It is the host's own limit for a path; DOS's is far
// shorter, so no name that DOS could find is refused. Whoever keeps a name only in part keeps
// one byte more, and so still finds nothing for a longer one.
inline constexpr std::size_t DosNameLimit = 4096;

// Listings of host directories kept for a while, so that many names looked up one after the
// other cost one listing of each directory and not one each. A directory too large to keep
// within a bound is searched afresh each time instead, so the memory stays small whatever it
// holds.
class DirectoryListings {
 public:
  struct Entry {
    std::string name;
    unsigned char type;  // as readdir tells it (DT_REG, DT_DIR, DT_LNK, ...; DT_UNKNOWN)
  };
  // The visible entries of the directory in name order, listed on first use; nothing when the
  // directory is too large to keep or cannot be read.
  const std::vector<Entry>* Entries(const std::string& directory);

 private:
  std::map<std::string, std::optional<std::vector<Entry>>> listings_;
  std::size_t kept_bytes_ = 0;
};

// The host path of the regular file a DOS name names under `root`, or nothing.
// `\` and `/` part directories; a drive prefix ("C:", "a:") names the same root; a name with or
// without a leading backslash starts at the root, which is also the current directory; `.` stays
// and `..` goes up, never above the root. Each component matches case-insensitively; only the
// last may hold wildcards, and then the first match in name order is taken. Host names starting
// with a full stop are hidden; only regular files count (links are followed), so a directory,
// device, FIFO or socket is never found. With `listings`, directories are listed through it.
std::optional<std::string> ResolveDosName(const std::string& root, std::string_view dos_name,
                                          DirectoryListings* listings = nullptr);

}  // namespace magazin
