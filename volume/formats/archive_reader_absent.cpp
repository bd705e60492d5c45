// The formats libarchive reads, in a build without it (the page): they are named, not read.
#include "volume/formats/archive_reader.h"
#include "volume/formats/needs_libarchive.h"

namespace magazin {

ReadResult ReadLibarchive(std::shared_ptr<ByteSource> source, const std::string& name_for_messages) {
  if (!source) return std::nullopt;
  const std::string format = FormatNeedingLibarchive(*source);
  if (format.empty()) return std::nullopt;
  return "Das Archiv " + name_for_messages + " ist " + format +
         "; diese Ausgabe von magazin liest nur ZIP, ARJ, LHA und Disketten- oder Plattenabbilder.";
}

}  // namespace magazin
