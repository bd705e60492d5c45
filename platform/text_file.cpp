// A DOS text file opened for reading, read line by line in large blocks.
#include "platform/text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace magazin {

namespace {
constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;
}  // namespace

TextFile::TextFile(int fd) : fd_(fd), buffer_(BlockSize) {}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextFile::Fill() {
  if (begin_ < end_) return true;
  if (eof_) return false;
  begin_ = end_ = 0;
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    eof_ = true;
    return false;
  }
}

int TextFile::Peek() { return Fill() ? static_cast<unsigned char>(buffer_[begin_]) : -1; }

bool TextFile::AtEnd() {
  int next = Peek();
  return next < 0 || next == CtrlZ;
}

TextFile::Status TextFile::ReadLine(std::string& line, std::size_t keep) {
  line.clear();
  if (AtEnd()) return failed_ ? Status::ReadError : Status::PastEnd;
  while (Fill()) {
    const char* start = buffer_.data() + begin_;
    const char* stop = buffer_.data() + end_;
    const char* found = std::find_if(start, stop, [](char c) { return c == CarriageReturn || c == CtrlZ; });
    std::size_t room = keep - std::min(keep, line.size());
    line.append(start, std::min(room, static_cast<std::size_t>(found - start)));
    begin_ += static_cast<std::size_t>(found - start);
    if (found == stop) continue;
    if (*found == CtrlZ) return Status::Ok;  // left in place: the text ends here
    ++begin_;                                // the carriage return
    if (Peek() == LineFeed) ++begin_;
    return Status::Ok;
  }
  return failed_ ? Status::ReadError : Status::Ok;
}

}  // namespace magazin
