// A DOS text file opened for reading, read line by line in large blocks.
#include "platform/text_file.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace magazin {

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;

// The first carriage return in [start, stop), or nothing. Most lines are short, and a call of
// memchr for each costs more than the line itself: the first 64 bytes are looked at here at
// once, without a branch, and only a longer line goes on to memchr. The buffer has room behind
// its end, so these 64 bytes can always be loaded; what lies past `stop` is masked off.
inline const char* FindCarriageReturn(const char* start, const char* stop) {
  const auto length = static_cast<std::size_t>(stop - start);
#if defined(__SSE2__)
  const __m128i carriage_returns = _mm_set1_epi8(CarriageReturn);
  auto sixteen = [&](int part) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + 16 * part));
    return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriage_returns)))};
  };
  std::uint64_t bits = sixteen(0) | sixteen(1) << 16 | sixteen(2) << 32 | sixteen(3) << 48;
  if (length < 64) bits &= (std::uint64_t{1} << length) - 1;
  if (bits != 0) return start + std::countr_zero(bits);
  if (length <= 64) return nullptr;
  start += 64;
#endif
  return static_cast<const char*>(std::memchr(start, CarriageReturn, static_cast<std::size_t>(stop - start)));
}

}  // namespace

TextFile::TextFile(int fd, std::size_t block_size)
    : fd_(fd), block_size_(std::max<std::size_t>(block_size, 1)), buffer_(block_size_ + ScanSlack) {}

TextFile::~TextFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextFile::Refill() {
  if (eof_) return false;
  begin_ = end_ = 0;
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data(), block_size_);
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
      // Nothing after a Ctrl-Z is ever read: the text ends there, so the block ends there too
      // and no line scan has to look out for it.
      if (const void* ctrl_z = std::memchr(buffer_.data(), CtrlZ, end_)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - buffer_.data());
        eof_ = true;
      }
      return end_ > 0;
    }
    if (got < 0 && errno == EINTR) continue;
    // The descriptor is non-blocking, so a file that would make a read wait (some files of
    // /proc and /sys look regular) fails here instead: EAGAIN is a read error like any other.
    if (got < 0) failed_ = true;
    eof_ = true;
    return false;
  }
}

template <typename Take>
TextFile::Status TextFile::ReadLineWith(Take take) {
  if (AtEnd()) return failed_ ? Status::ReadError : Status::PastEnd;
  do {
    const char* start = buffer_.data() + begin_;
    const char* line_end = FindCarriageReturn(start, buffer_.data() + end_);
    if (line_end == nullptr) {
      take(std::string_view(start, end_ - begin_));
      begin_ = end_;
      continue;
    }
    auto part = static_cast<std::size_t>(line_end - start);
    if (part > 0) take(std::string_view(start, part));
    begin_ += part + 1;  // and the carriage return
    if (Peek() == LineFeed) ++begin_;
    return Status::Ok;
  } while (Fill());
  // The file ended, or a Ctrl-Z ended the text, within the line: it counts.
  return failed_ ? Status::ReadError : Status::Ok;
}

TextFile::Status TextFile::ReadLine(LineSink& sink) {
  return ReadLineWith([&sink](std::string_view piece) { sink.Take(piece); });
}

TextFile::Status TextFile::ReadLine(std::string_view& line, std::size_t keep) {
  // Most lines lie whole in the buffer, with the byte after their carriage return: they are
  // handed out where they stand.
  if (begin_ < end_) {
    const char* start = buffer_.data() + begin_;
    const char* line_end = FindCarriageReturn(start, buffer_.data() + end_);
    if (line_end != nullptr && line_end + 1 < buffer_.data() + end_) {
      auto length = static_cast<std::size_t>(line_end - start);
      line = std::string_view(start, std::min(length, keep));
      begin_ += length + (line_end[1] == LineFeed ? 2 : 1);
      return Status::Ok;
    }
  }
  spill_.clear();
  Status status = ReadLineWith([this, keep](std::string_view piece) {
    spill_.append(piece.substr(0, keep - std::min(keep, spill_.size())));
  });
  line = spill_;
  return status;
}

TextFile::Status TextFile::ReadLine(std::string& line, std::size_t keep) {
  std::string_view kept;
  Status status = ReadLine(kept, keep);
  line.assign(kept);
  return status;
}

}  // namespace magazin
