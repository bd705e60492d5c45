// An archive entry read as a file, its size and check value held to what the archive says.
#include "volume/formats/checked_entry.h"

#include <algorithm>

#include "volume/formats/checksums.h"

namespace magazin {

std::ptrdiff_t CheckedEntry::Read(char* buffer, std::size_t size) {
  if (failed_) return -1;
  const std::uint64_t left = size_ - produced_;
  if (left == 0) return Checked() ? 0 : Fail();  // an empty entry is checked on its first read
  if (size == 0) return 0;
  // One read hands out at most 1 GiB, so that the count always fits the result.
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>({size, left, std::uint64_t{1} << 30}));
  if (!Unpack(buffer, count)) return Fail();
  crc_ = check_ == Check::Crc32 ? Crc32(crc_, buffer, count)
                                : Crc16(static_cast<std::uint16_t>(crc_), buffer, count);
  produced_ += count;
  if (produced_ == size_ && !Checked()) return Fail();
  return static_cast<std::ptrdiff_t>(count);
}

bool CheckedEntry::Checked() {
  if (checked_) return true;
  checked_ = true;
  return crc_ == expected_ && EndsHere();
}

std::ptrdiff_t CheckedEntry::Fail() {
  failed_ = true;
  Release();
  return -1;
}

}  // namespace magazin
