// The formats libarchive reads, in a build without it (the page): they are named, not read here.
// The page unpacks such an archive itself when it is the file opened (host/web/unpack.js), so
// the reader meets one only inside another archive or in an issue folder.
#include "volume/formats/archive_reader.h"
#include "volume/formats/needs_libarchive.h"

namespace magazin {

ReadResult ReadLibarchive(std::shared_ptr<ByteSource> source, const std::string& name_for_messages) {
  if (!source) return std::nullopt;
  const std::string format = FormatNeedingLibarchive(*source);
  if (format.empty()) return std::nullopt;
  return "Das Archiv " + name_for_messages + " ist " + format +
         "; im Browser öffnet magazin es nur als eigene Datei, nicht in einem Archiv oder Heftverzeichnis.";
}

}  // namespace magazin
