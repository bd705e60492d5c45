// An archive entry read as a file: exactly its unpacked size, and its check value compared once
// the last byte is out. A short read, damaged packed data or a wrong check value fails that read
// and every one after it, as a bad disk would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "volume/volume.h"

namespace magazin {

class CheckedEntry : public VolumeFile {
 public:
  enum class Check : std::uint8_t { Crc32, Crc16 };
  CheckedEntry(std::uint64_t size, Check check, std::uint32_t expected)
      : size_(size), check_(check), expected_(expected) {}

  std::ptrdiff_t Read(char* buffer, std::size_t size) final;

 protected:
  // Exactly `size` unpacked bytes into `buffer`, never more than the entry has left: true when
  // they all came.
  virtual bool Unpack(char* buffer, std::size_t size) = 0;
  // Once every byte is out: whether the packed data ended there too.
  virtual bool EndsHere() { return true; }
  // Lets go of the unpacking state once the entry has failed.
  virtual void Release() {}

 private:
  // Whether the whole entry held to its check value; true again once it has said so.
  bool Checked();
  std::ptrdiff_t Fail();

  std::uint64_t size_;
  Check check_;
  std::uint32_t expected_;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  bool checked_ = false;
  bool failed_ = false;
};

}  // namespace magazin
