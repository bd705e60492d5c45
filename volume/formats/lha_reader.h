// LHA/LZH archives, methods -lh0- (stored) and -lh5- to -lh7-, header levels 0 to 2, read here
// without libarchive (for builds that have none), recognised by their first header.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "volume/byte_source.h"
#include "volume/memory_tree.h"

namespace magazin {

// nullopt: these bytes are no LHA archive this reader knows (another format may bid). Otherwise
// the tree, whose files are unpacked only as they are read (a file whose CRC-16 is wrong fails
// on its last read), or a German message naming the archive (and the entry, where known).
std::optional<std::variant<std::unique_ptr<MemoryTree>, std::string>> ReadLha(
    std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

}  // namespace magazin
