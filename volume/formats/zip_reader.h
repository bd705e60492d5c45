// ZIP archives whose entries are stored (method 0), deflated (method 8) or packed by Deflate64
// (method 9), read here without libarchive, recognised by the end of central directory record.
#pragma once

#include "volume/formats/format_reader.h"

namespace magazin {

// nullopt: these bytes are no ZIP archive, or one with an entry packed in another way or
// encrypted, which is left to the libarchive reader. Otherwise the tree, whose files are unpacked
// only as they are read (a file whose CRC-32 or size is wrong fails on its last read), or a
// German message naming the archive saying what is wrong.
ReadResult ReadZip(std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

}  // namespace magazin
