// What the program printed on its console, and the reader's own text, written out after the run.
#include "session/console_print.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "platform/machine.h"
#include "platform/program_end.h"
#include "session/screen_text.h"
#include "session/system_reasons.h"

namespace magazin {

std::string WriteStandardOutput(std::string_view bytes) {
  // Through stdio, which std::cout shares, so that errno tells why a write or the flush failed.
  std::cout.flush();
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  if (written && std::fflush(stdout) == 0) return {};
  const int reason = errno != 0 ? errno : EIO;
  std::clearerr(stdout);
  // A terminal that has hung up answers every write with EIO. Nobody is left to read the title
  // there, and the run ends as a lost terminal's run does: that is no output lost.
  struct stat info {};
  if (reason == EIO && ::fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode)) return {};
  return "Die Standardausgabe kann nicht geschrieben werden: " + SystemReason(reason) + ".";
}

std::string PrintConsole(const Machine& machine, int status) {
  const std::string console = LocaleText(ConsoleText(machine.ConsoleTranscript()));
  if (status != ExitLeft) {
    std::cerr << console << std::flush;
    return {};
  }
  return WriteStandardOutput(console);
}

}  // namespace magazin
