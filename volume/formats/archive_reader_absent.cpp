// The formats libarchive reads, in a build without it: LHA/LZH through the reader written here,
// which shares ARJ's decoder; the other formats are not read.
#include "volume/formats/archive_reader.h"
#include "volume/formats/lha_reader.h"

namespace magazin {

ReadResult ReadLibarchive(std::shared_ptr<ByteSource> source, const std::string& name_for_messages) {
  return ReadLha(std::move(source), name_for_messages);
}

}  // namespace magazin
