// Paths and names as every volume and DOS take them: one splitter, one case-insensitive compare,
// and one rule that keeps a path inside its root.
#pragma once

#include <string_view>
#include <vector>

#include "volume/volume.h"

namespace magazin {

// ASCII letters folded to upper case; every other byte (code page 437, UTF-8) stays as it is.
constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether two names are the same but for the case of ASCII letters.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The parts of `path` between the `separators`, empty parts left out; "." and ".." are parts.
std::vector<std::string_view> SplitPath(std::string_view path, std::string_view separators = "/\\");

// Takes one part as a step on `path`: "." stays, ".." goes up but never above the root. True when
// it was such a step; false when the part is a name, which the caller looks for or appends.
bool StepWithin(VolumePath& path, std::string_view part);

// `path` split and its steps taken, so that it names nothing above its root.
VolumePath FoldedPath(std::string_view path, std::string_view separators = "/\\");

// A part of a volume path that no listing holds and that could lead above the root or into
// another directory on the host: empty, ".", "..", or holding '/' or a zero byte.
bool LeadsAway(std::string_view part);

}  // namespace magazin
