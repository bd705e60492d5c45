// Archives read through libarchive: ZIP, RAR, 7z, tar (plain or packed with gzip, bzip2, xz),
// ISO 9660, CAB and LHA/LZH, recognised by their content.
#pragma once

#include "volume/formats/format_reader.h"

namespace magazin {

// The tree of an archive libarchive reads, whose files are unpacked only as they are read, or why
// there is none.
ReadResult ReadLibarchive(std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

}  // namespace magazin
