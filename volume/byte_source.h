// The bytes of an archive or disk image, read at any offset: a host file, or bytes in memory (an
// archive inside an archive, a file the web page fetched).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace magazin {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Up to `size` bytes from `offset` on: how many (fewer only at the end), or -1 when the read failed.
  virtual std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

// A host file, opened without blocking; nothing when it is not a regular file or cannot be read.
std::shared_ptr<ByteSource> OpenFileSource(const std::string& path);
std::shared_ptr<ByteSource> MemorySource(std::vector<char> bytes);

// Exactly `size` bytes from `offset` on: false when they are not all there or the read failed.
bool ReadExactly(ByteSource& source, std::uint64_t offset, std::size_t size, unsigned char* into);
// The same into `into`, resized to `size`.
bool ReadExactly(ByteSource& source, std::uint64_t offset, std::size_t size, std::vector<unsigned char>& into);

}  // namespace magazin
