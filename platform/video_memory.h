// Text-mode video memory at segment B800h: 80 x 28 cells of character and attribute byte.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace magazin {

inline constexpr int ScreenRows = 28;
inline constexpr int ScreenColumns = 80;
inline constexpr int RowBytes = 2 * ScreenColumns;           // 160
inline constexpr int VideoBytes = ScreenRows * RowBytes;      // 4480

// Offset of the cell at (row, column), both counted from 1.
constexpr std::int32_t CellOffset(std::int32_t row, std::int32_t column) {
  return RowBytes * (row - 1) + 2 * (column - 1);
}

// Every access is checked: a write outside the 4480 bytes is dropped, a read there gives 0.
// Nothing can reach past the screen, whatever offset the program works out.
class VideoMemory {
 public:
  VideoMemory() { bytes_.fill(0); }

  std::uint8_t ReadByte(std::int32_t offset) const {
    return InRange(offset) ? bytes_[static_cast<std::size_t>(offset)] : 0;
  }
  void WriteByte(std::int32_t offset, std::uint8_t value) {
    if (!InRange(offset)) return;
    bytes_[static_cast<std::size_t>(offset)] = value;
    ++changes_;
  }
  // A word lies low byte first: the character, then the attribute.
  void WriteWord(std::int32_t offset, std::uint16_t value) {
    WriteByte(offset, static_cast<std::uint8_t>(value & 0xFF));
    WriteByte(offset + 1, static_cast<std::uint8_t>(value >> 8));
  }
  std::uint16_t ReadWord(std::int32_t offset) const {
    return static_cast<std::uint16_t>(ReadByte(offset) | ReadByte(offset + 1) << 8);
  }
  // Block access at offset 0 of the whole screen.
  std::array<std::uint8_t, VideoBytes> ReadBlock() const { return bytes_; }
  void WriteBlock(const std::array<std::uint8_t, VideoBytes>& block) {
    bytes_ = block;
    ++changes_;
  }
  void Fill(std::uint16_t word) { FillWords(0, VideoBytes, word); }
  // The word in each cell from offset `from` (even) up to `to`, as WriteWord cell by cell would
  // write and count it, the cells off the screen dropped.
  void FillWords(std::int32_t from, std::int32_t to, std::uint16_t word) {
    std::uint64_t written = 0;
    for (std::int32_t offset = std::max(from, std::int32_t{0}); offset < std::min(to, VideoBytes); offset += 2) {
      bytes_[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(word & 0xFF);
      bytes_[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>(word >> 8);
      written += 2;
    }
    changes_ += written;
  }

  std::span<const std::uint8_t, VideoBytes> Bytes() const { return bytes_; }
  // Grows with every write, so a host can tell whether the screen may have changed.
  std::uint64_t Changes() const { return changes_; }

 private:
  static bool InRange(std::int32_t offset) { return offset >= 0 && offset < VideoBytes; }

  std::array<std::uint8_t, VideoBytes> bytes_;
  std::uint64_t changes_ = 0;
};

}  // namespace magazin
