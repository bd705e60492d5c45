// Standard error kept back while SDL and the display libraries under it start, stop or fail.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace magazin {

// For as long as it lives, whatever is written to descriptor 2 goes nowhere: SDL, the X and
// Wayland client libraries and the graphics drivers print their own English lines there when a
// display cannot be reached, and the window host says what happened in its own words.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace magazin
