// The bytes of an archive or disk image, read at any offset: a host file, or bytes in memory.
#include "volume/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace magazin {

namespace {

// Serves bytes at absolute offsets, from a file descriptor or from a vector, without a read
// position that callers would share. OpenFileSource lets only regular files through and hands the
// descriptor to a FileSource, which closes it and keeps the size measured at opening. Both sources
// give a short count at the end, which ReadExactly turns into a failure.
class FileSource final : public ByteSource {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() const override { return size_; }
  std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t done = 0;
    // pread may give less than asked, so it is repeated until the request or the known size is
    // met: 100 bytes asked at 950 of 1000 give 50.
    while (done < size && offset + done < size_) {
      ssize_t got = ::pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      // Bytes already read in earlier rounds are not reported; the whole call fails.
      if (got < 0) return -1;
      if (got == 0) break;  // shorter than it was: the rest is not there
      done += static_cast<std::size_t>(got);
    }
    return static_cast<std::ptrdiff_t>(done);
  }

 private:
  int fd_;
  std::uint64_t size_;
};

class BytesSource final : public ByteSource {
 public:
  explicit BytesSource(std::vector<char> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    // Keeps the subtraction below from wrapping round for an offset past the end.
    if (offset >= bytes_.size()) return 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, count);
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::vector<char> bytes_;
};

}  // namespace

std::shared_ptr<ByteSource> OpenFileSource(const std::string& path) {
  // Non-blocking, so that a FIFO put in the file's place never holds the open up.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Asks the open descriptor, not the path, so the file checked is the one later read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_shared<FileSource>(fd, static_cast<std::uint64_t>(info.st_size));
}

std::shared_ptr<ByteSource> MemorySource(std::vector<char> bytes) {
  return std::make_shared<BytesSource>(std::move(bytes));
}

bool ReadExactly(ByteSource& source, std::uint64_t offset, std::size_t size, unsigned char* into) {
  // Written without offset + size, which could overflow; the first test keeps the subtraction from
  // going below zero.
  if (offset > source.Size() || size > source.Size() - offset) return false;
  return source.ReadAt(offset, reinterpret_cast<char*>(into), size) == static_cast<std::ptrdiff_t>(size);
}

bool ReadExactly(ByteSource& source, std::uint64_t offset, std::size_t size, std::vector<unsigned char>& into) {
  // Resized before the range is checked, so after a failure `into` still has `size` bytes, which
  // are not to be used.
  into.resize(size);
  return ReadExactly(source, offset, size, into.data());
}

}  // namespace magazin
