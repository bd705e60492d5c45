// DOS file names on a volume: the volume's root is the root of the drive.
#include "platform/dos_names.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "platform/code_page_437.h"
#include "volume/path_parts.h"

namespace magazin {

namespace {

bool HasWildcardsIn(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c == '*' || c == '?'; });
}

// Matches one half (base or extension) of a name against one half of a pattern.
bool MatchHalf(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (p == '?') {
      if (i < name.size()) continue;
      // ? also matches nothing, but only at the end: the rest must be ? or *.
      return std::all_of(pattern.begin() + static_cast<std::ptrdiff_t>(i), pattern.end(),
                         [](char q) { return q == '?' || q == '*'; });
    }
    if (i >= name.size() || UpperAscii(p) != UpperAscii(name[i])) return false;
  }
  return i == name.size();
}

bool MatchWildcards(std::string_view pattern, std::string_view host_name) {
  std::size_t pattern_dot = pattern.find('.');
  std::string_view pattern_base = pattern.substr(0, pattern_dot);
  std::string_view pattern_ext =
      pattern_dot == std::string_view::npos ? std::string_view{} : pattern.substr(pattern_dot + 1);
  std::size_t name_dot = host_name.rfind('.');
  std::string_view name_base = host_name.substr(0, name_dot);
  std::string_view name_ext =
      name_dot == std::string_view::npos ? std::string_view{} : host_name.substr(name_dot + 1);
  return MatchHalf(pattern_base, name_base) && MatchHalf(pattern_ext, name_ext);
}

bool Hidden(std::string_view name) { return name.empty() || name.front() == '.'; }  // also "." and ".."

bool HasHighBytes(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
}

// Eight bytes of a name with the letters a-z among them in upper case, all lanes at once: a lane
// is a lower-case letter where its low seven bits reach 'a' but not past 'z' and its top bit is
// clear; no lane's sum carries into the next.
std::uint64_t FoldedWord(std::uint64_t word) {
  constexpr std::uint64_t Ones = 0x0101010101010101u;
  constexpr std::uint64_t Tops = Ones * 0x80;
  const std::uint64_t low = word & ~Tops;
  const std::uint64_t from_a = low + Ones * (0x80 - 'a');
  const std::uint64_t past_z = low + Ones * (0x80 - 'z' - 1);
  const std::uint64_t lower = from_a & ~past_z & ~word & Tops;
  return word - (lower >> 2);  // 0x20 off each lower-case letter
}

// A hash of the name folded to upper case, so that names equal but for case meet in a slot;
// taken eight bytes at a time, as a large directory's every name is hashed.
std::uint32_t FoldedHash(std::string_view name) {
  std::uint64_t hash = name.size() * 0x9e3779b97f4a7c15u;
  for (std::size_t at = 0; at < name.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, std::min<std::size_t>(8, name.size() - at));
    hash = (hash ^ FoldedWord(word)) * 0xff51afd7ed558ccdu;
    hash ^= hash >> 32;
  }
  hash *= 0xc4ceb9fe1a85ec53u;
  return static_cast<std::uint32_t>(hash >> 32);
}

constexpr std::uint32_t NoPosition = std::numeric_limits<std::uint32_t>::max();

// Whether a DOS name, its drive taken off, is one name of the root alone (no separator, not "."
// or ".."): it is looked for there without parting it.
bool AName(std::string_view dos_name) {
  return !dos_name.empty() && dos_name.size() <= DosNameLimit && dos_name.find_first_of("\\/") == std::string_view::npos &&
         dos_name != "." && dos_name != "..";
}

}  // namespace

bool HasWildcards(std::string_view dos_name) { return HasWildcardsIn(dos_name); }

bool MatchesDosPattern(std::string_view pattern, std::string_view host_name) {
  // Without wildcards a name is compared whole, however many full stops it holds.
  const bool wildcards = HasWildcardsIn(pattern);
  auto matches = [&](std::string_view form) {
    return wildcards ? MatchWildcards(form, host_name) : SameIgnoringCase(form, host_name);
  };
  // A DOS name component is looked for in two forms: its bytes, and for cp437 characters above
  // 127 also their UTF-8 form, as a host or an archive of today may have stored the name. A
  // pattern of ASCII alone has no second form.
  return matches(pattern) || (HasHighBytes(pattern) && matches(Cp437ToUtf8(pattern)));
}

const DosNames::Index* DosNames::IndexOf(const VolumePath& directory) {
  auto [at, added] = indexes_.try_emplace(directory);
  Index& index = at->second;
  if (added) {
    index.entries = volume_.List(directory);
    if (index.entries == nullptr) return nullptr;
    const std::vector<VolumeEntry>& entries = *index.entries;
    if (entries.size() < NoPosition) {
      // At most half full, so that a probe meets an empty slot soon.
      index.slots.assign(std::bit_ceil(std::max<std::size_t>(entries.size() * 2, 8)), 0);
      const std::size_t mask = index.slots.size() - 1;
      // A large directory's table is larger than a cache, and each name lands in it at random:
      // the slots of the next few names are asked for before the first is filled, so that their
      // misses overlap instead of following one another.
      constexpr std::size_t Ahead = 16;
      std::array<std::size_t, Ahead> homes{};
      for (std::size_t start = 0; start < entries.size(); start += Ahead) {
        const std::size_t count = std::min(Ahead, entries.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
          homes[i] = FoldedHash(entries[start + i].name) & mask;
          __builtin_prefetch(&index.slots[homes[i]], 1);
        }
        for (std::size_t i = 0; i < count; ++i) {
          const std::size_t position = start + i;
          if (Hidden(entries[position].name)) continue;
          std::size_t slot = homes[i];
          while (index.slots[slot] != 0) slot = (slot + 1) & mask;
          index.slots[slot] = static_cast<std::uint32_t>(position + 1);
        }
      }
    }
  }
  return index.entries != nullptr ? &index : nullptr;
}

std::optional<VolumePath> DosNames::FirstMatch(const VolumePath& directory, std::string_view component,
                                               EntryKind wanted) {
  const VolumeEntry* entry = FirstEntry(directory, component, wanted);
  if (entry == nullptr) return std::nullopt;
  VolumePath path = directory;
  path.push_back(entry->name);
  return path;
}

const VolumeEntry* DosNames::FirstEntry(const VolumePath& directory, std::string_view component, EntryKind wanted) {
  const Index* index = IndexOf(directory);
  if (index == nullptr) return nullptr;
  const std::vector<VolumeEntry>& entries = *index->entries;
  std::size_t first = entries.size();
  auto consider = [&](std::size_t position) {
    if (position < first && entries[position].kind == wanted) first = position;
  };
  if (HasWildcardsIn(component) || index->slots.empty()) {
    // A wildcard may match anywhere: the listing is in name order, so the first match is it.
    for (std::size_t position = 0; position < entries.size() && first == entries.size(); ++position) {
      if (!Hidden(entries[position].name) && MatchesDosPattern(component, entries[position].name)) consider(position);
    }
  } else {
    const std::size_t mask = index->slots.size() - 1;
    auto look_up = [&](std::string_view form) {
      for (std::size_t slot = FoldedHash(form) & mask; index->slots[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t position = index->slots[slot] - 1;
        if (SameIgnoringCase(form, entries[position].name)) consider(position);
      }
    };
    // In both forms, as MatchesDosPattern compares them.
    look_up(component);
    if (HasHighBytes(component)) look_up(Cp437ToUtf8(component));
  }
  return first == entries.size() ? nullptr : &entries[first];
}

bool DosNames::Names(std::string_view dos_name) {
  // The drive taken off as Resolve takes it off.
  std::string_view name = dos_name;
  if (name.size() <= DosNameLimit && name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  if (AName(name)) return FirstEntry({}, name, EntryKind::File) != nullptr;
  return Resolve(dos_name).has_value();
}

std::optional<VolumePath> DosNames::Resolve(std::string_view dos_name) {
  if (dos_name.size() > DosNameLimit) return std::nullopt;
  if (dos_name.size() >= 2 && dos_name[1] == ':') dos_name.remove_prefix(2);
  // A name alone, as nearly every name a contents file gives is, is looked for in the root.
  if (AName(dos_name)) return FirstMatch({}, dos_name, EntryKind::File);
  const std::vector<std::string_view> components = SplitPath(dos_name, "\\/");
  if (components.empty()) return std::nullopt;

  // The directory reached so far, by the components listed on the way: ".." drops the last one
  // and so stops at the root.
  VolumePath directory;
  for (std::size_t c = 0; c + 1 < components.size(); ++c) {
    std::string_view part = components[c];
    if (StepWithin(directory, part)) continue;
    if (HasWildcardsIn(part)) return std::nullopt;
    std::optional<VolumePath> found = FirstMatch(directory, part, EntryKind::Directory);
    if (!found) return std::nullopt;
    directory = std::move(*found);
  }
  std::string_view last = components.back();
  if (last == "." || last == "..") return std::nullopt;
  return FirstMatch(directory, last, EntryKind::File);
}

}  // namespace magazin
