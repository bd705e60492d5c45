// FAT12 and FAT16 disk images: floppies from 160 KB to 2.88 MB, and small hard-disk images whose
// partition table leads to a FAT partition.
#pragma once

#include "volume/formats/format_reader.h"

namespace magazin {

// The whole tree of a FAT12 or FAT16 image, whose files are read cluster by cluster as the
// program reads them, or why there is none.
ReadResult ReadFatImage(std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

}  // namespace magazin
