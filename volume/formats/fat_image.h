// FAT12 and FAT16 disk images: floppies from 160 KB to 2.88 MB, and small hard-disk images whose
// partition table leads to a FAT partition.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "volume/byte_source.h"
#include "volume/memory_tree.h"

namespace magazin {

// nullopt: these bytes are no FAT12 or FAT16 image (another format may bid). Otherwise the whole
// tree, whose files are read cluster by cluster as the program reads them, or a German message
// naming the image saying what is wrong with it.
std::optional<std::variant<std::unique_ptr<MemoryTree>, std::string>> ReadFatImage(
    std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

}  // namespace magazin
