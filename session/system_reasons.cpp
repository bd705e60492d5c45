// The reasons the system gives for a failed file operation, as the reader says them in German.
#include "session/system_reasons.h"

#include <cerrno>
#include <cstring>

namespace magazin {

std::string SystemReason(int error_number) {
  switch (error_number) {
    case ENOENT:
      return "die Datei oder ihr Verzeichnis gibt es nicht";
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case ENOSPC:
      return "kein Platz mehr auf dem Datenträger";
    case EDQUOT:
      return "das Kontingent auf dem Datenträger ist aufgebraucht";
    case EFBIG:
      return "die Datei wird zu groß";
    case EROFS:
      return "das Dateisystem ist schreibgeschützt";
    case EISDIR:
      return "das ist ein Verzeichnis";
    case ENOTDIR:
      return "ein Teil des Pfads ist kein Verzeichnis";
    case ENAMETOOLONG:
      return "der Name ist zu lang";
    case EIO:
      return "Ein-/Ausgabefehler";
    default:
      return std::strerror(error_number);
  }
}

}  // namespace magazin
