// The system's reasons in the reader's own German, and the C library's text only for the rest.
#include "session/system_reasons.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace magazin {
namespace {

// Whether the text is written in German letters: no English word of the C library's and, apart
// from ASCII, only the umlauts and ß.
bool LooksGerman(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) continue;
    bool umlaut = false;
    for (std::string_view letter : {"ä", "ö", "ü", "Ä", "Ö", "Ü", "ß"}) {
      if (text.compare(at, letter.size(), letter) == 0) {
        at += letter.size() - 1;
        umlaut = true;
        break;
      }
    }
    if (!umlaut) return false;
  }
  for (const char* english : {"No ", "not ", "such", "file", "ermission", "space", "denied", "too ", "error"}) {
    if (text.find(english) != std::string::npos) return false;
  }
  return true;
}

// The reasons a user meets when a file cannot be written or read, each with the word that names
// its cause; the message they follow reads "... kann nicht geschrieben werden: <reason>.".
TEST(SystemReasonTest, EveryReasonAUserMeetsIsGermanAndNamesItsCause) {
  const std::map<int, const char*> causes = {
      {ENOENT, "gibt es nicht"}, {EACCES, "Berechtigung"},     {EPERM, "Berechtigung"},
      {ENOSPC, "Platz"},         {EDQUOT, "Kontingent"},       {EFBIG, "groß"},
      {EROFS, "schreibgeschützt"}, {EISDIR, "Verzeichnis"},    {ENOTDIR, "kein Verzeichnis"},
      {ENAMETOOLONG, "Name"},    {EIO, "Ein-/Ausgabe"},
  };
  std::map<std::string, int> seen;
  for (const auto& [error_number, cause] : causes) {
    const std::string reason = SystemReason(error_number);
    SCOPED_TRACE(std::string(std::strerror(error_number)) + ": " + reason);
    EXPECT_NE(reason, std::strerror(error_number));
    EXPECT_TRUE(LooksGerman(reason));
    EXPECT_NE(reason.find(cause), std::string::npos);
    // It continues a sentence: no full stop of its own, no line break.
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find_first_of(".\n"), std::string::npos);
    // Two causes never share a reason; a refusal by permission bits and by the system is one.
    if (auto [it, fresh] = seen.emplace(reason, error_number); !fresh) {
      EXPECT_TRUE((it->second == EACCES || it->second == EPERM) && (error_number == EACCES || error_number == EPERM))
          << "the same words for " << std::strerror(it->second);
    }
  }
  // A reason hardly anyone meets keeps the system's text rather than none.
  EXPECT_EQ(SystemReason(EXDEV), std::strerror(EXDEV));
}

}  // namespace
}  // namespace magazin
