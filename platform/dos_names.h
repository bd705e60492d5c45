// DOS file names on a volume: the volume's root is the root of the drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "volume/volume.h"

namespace magazin {

// Whether a name on a volume matches one DOS name component, which may hold * and ?.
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

// DOS names resolved on one volume. Each directory is listed once and indexed by its names
// folded to upper case, so a name without wildcards costs one lookup however large the
// directory, and many names looked up one after another cost one listing.
class DosNames {
 public:
  explicit DosNames(Volume& volume) : volume_(volume) {}

  // The regular file a DOS name names, or nothing.
  // `\` and `/` part directories; a drive prefix ("C:", "a:") names the same root; a name with
  // or without a leading backslash starts at the root, which is also the current directory; `.`
  // stays and `..` goes up, never above the root. Each component matches case-insensitively;
  // only the last may hold wildcards, and then the first match in name order is taken. Names
  // starting with a full stop are hidden; only regular files count (on a host directory links
  // are followed), so a directory, device, FIFO, socket or link in an archive is never found.
  std::optional<VolumePath> Resolve(std::string_view dos_name);
  // Whether Resolve finds a file for the name, without making its path.
  bool Names(std::string_view dos_name);

 private:
  // One directory's listing and, for the names that are not hidden, an open-addressed hash
  // table of their positions by folded name.
  struct Index {
    const std::vector<VolumeEntry>* entries = nullptr;
    std::vector<std::uint32_t> slots;  // position + 1; 0 is an empty slot
  };

  const Index* IndexOf(const VolumePath& directory);
  // The path of the first entry of `directory`, in name order, that matches `component` and is
  // of the `wanted` kind.
  std::optional<VolumePath> FirstMatch(const VolumePath& directory, std::string_view component, EntryKind wanted);
  const VolumeEntry* FirstEntry(const VolumePath& directory, std::string_view component, EntryKind wanted);

  Volume& volume_;
  std::map<VolumePath, Index> indexes_;
};

}  // namespace magazin
