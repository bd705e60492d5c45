// What every format reader is: some bytes and the name messages call them by in, and out either
// nothing (the bytes are not of its format, and another may bid), the tree it listed, or a German
// message naming the archive (and the entry, where known) saying what is wrong.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "volume/byte_source.h"
#include "volume/memory_tree.h"

namespace magazin {

using ReadResult = std::optional<std::variant<std::unique_ptr<MemoryTree>, std::string>>;
using FormatReader = ReadResult (*)(std::shared_ptr<ByteSource> source, const std::string& name_for_messages);

}  // namespace magazin
