// A 7z's header held to the listing's caps before libarchive parses it whole: its size, and the
// count of files it declares, read from it (a header packed by LZMA unpacked first).
#pragma once

#include <optional>
#include <string>

#include "volume/byte_source.h"

namespace magazin {

// The message when the header is beyond the caps (or cannot be a header); nothing to say
// otherwise, also for bytes that are no 7z.
std::optional<std::string> SevenZipBeyondCaps(ByteSource& source, const std::string& archive_named);

}  // namespace magazin
