// LHA/LZH archives, methods -lh0- (stored) and -lh5- to -lh7-, header levels 0 to 2, read here
// without libarchive (for builds that have none), recognised by their first header.
#pragma once

#include "volume/formats/format_reader.h"

namespace magazin {

// The tree of an LHA archive, whose files are unpacked only as they are read (a file whose
// CRC-16 is wrong fails on its last read), or why there is none.
ReadResult ReadLha(std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

}  // namespace magazin
