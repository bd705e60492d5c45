// The archive formats read only through libarchive, told by their first bytes, so that a build or
// a machine without it can name what it cannot read.
#pragma once

#include <string>

#include "volume/byte_source.h"

namespace magazin {

// "ein 7z-Archiv", "mit xz gepackt" and the like, as a message goes on after "Das Archiv X ist";
// empty for bytes of no such format.
std::string FormatNeedingLibarchive(ByteSource& source);

// Whether the bytes start as packed by gzip, bzip2, xz or zstd (then FormatNeedingLibarchive
// says "mit ... gepackt").
bool PackedStream(ByteSource& source);

}  // namespace magazin
