// The system's reasons in the reader's own German, and the C library's text only for the rest.
#include "session/system_reasons.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace magazin {
namespace {

TEST(SystemReasonTest, TheReasonsAUserMeetsAreTheReadersOwn) {
  struct Case {
    int error_number;
    const char* reason;
  };
  const Case cases[] = {
      {ENOENT, "die Datei oder ihr Verzeichnis gibt es nicht"},
      {EACCES, "keine Berechtigung"},
      {EPERM, "keine Berechtigung"},
      {ENOSPC, "kein Platz mehr auf dem Datenträger"},
      {EDQUOT, "das Kontingent auf dem Datenträger ist aufgebraucht"},
      {EFBIG, "die Datei wird zu groß"},
      {EROFS, "das Dateisystem ist schreibgeschützt"},
      {EISDIR, "das ist ein Verzeichnis"},
      {ENOTDIR, "ein Teil des Pfads ist kein Verzeichnis"},
      {ENAMETOOLONG, "der Name ist zu lang"},
      {EIO, "Ein-/Ausgabefehler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error_number);
    EXPECT_EQ(SystemReason(c.error_number), c.reason);
  }
  // A reason hardly anyone meets keeps the system's text rather than none.
  EXPECT_EQ(SystemReason(EXDEV), std::strerror(EXDEV));
}

}  // namespace
}  // namespace magazin
