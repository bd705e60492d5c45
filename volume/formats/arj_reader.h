// ARJ archives, methods 0 (stored) to 4, read here without the archiver, recognised by their
// main header at the start or after a self-extractor's program.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "volume/byte_source.h"
#include "volume/memory_tree.h"

namespace magazin {

// nullopt: these bytes are no ARJ archive (another format may bid). Otherwise the tree, whose
// files are unpacked only as they are read (a file whose CRC-32 is wrong fails on its last read),
// or a German message naming the archive (and the entry, where known) saying what is wrong.
std::optional<std::variant<std::unique_ptr<MemoryTree>, std::string>> ReadArj(
    std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

// The CRC-32 that ARJ (and ZIP) keep of headers and files, carried on over another piece.
std::uint32_t Crc32(std::uint32_t crc, const char* bytes, std::size_t size);

}  // namespace magazin
