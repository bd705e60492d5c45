// Archives read through libarchive: ZIP, RAR, 7z, tar (plain or packed with gzip, bzip2, xz),
// ISO 9660, CAB and LHA/LZH, recognised by their content.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "volume/byte_source.h"
#include "volume/memory_tree.h"

namespace magazin {

// nullopt: these bytes are no archive libarchive reads (another format may bid). Otherwise the
// tree, whose files are unpacked only as they are read, or a German message naming the archive
// (and the entry, where known) saying what is wrong.
std::optional<std::variant<std::unique_ptr<MemoryTree>, std::string>> ReadLibarchive(
    std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

}  // namespace magazin
