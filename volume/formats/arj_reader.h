// ARJ archives, methods 0 (stored) to 4, read here without the archiver, recognised by their
// main header at the start or after a self-extractor's program.
#pragma once

#include "volume/formats/checksums.h"  // Crc32, which the tests of every CRC-32 format use
#include "volume/formats/format_reader.h"

namespace magazin {

// The tree of an ARJ archive, whose files are unpacked only as they are read (a file whose
// CRC-32 is wrong fails on its last read), or why there is none.
ReadResult ReadArj(std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

}  // namespace magazin
