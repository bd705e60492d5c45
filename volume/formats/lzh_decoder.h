// The LZ77 decoder with static Huffman blocks that ARJ's methods 1 to 3 and LHA's -lh5- to -lh7-
// share, unpacking a packed range of a byte source only as far as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "volume/byte_source.h"

namespace magazin {

// Bits of a packed range, most significant bit of each byte first, as both formats write them.
// Past the range's end come zero bits, so that a code near the end can be looked at whole; taking
// any of them marks the data as damaged, as does a failed read.
class PackedBits {
 public:
  PackedBits(std::shared_ptr<ByteSource> source, std::uint64_t offset, std::uint64_t size);

  // The next `count` bits (at most 24) without taking them.
  std::uint32_t Peek(int count);
  void Skip(int count);
  std::uint32_t Get(int count);
  // True once bits past the range were taken or a read failed.
  bool Damaged() const { return damaged_; }

 private:
  void Refill();

  std::shared_ptr<ByteSource> source_;
  std::uint64_t next_offset_;       // of the source, the next byte to fetch into chunk_
  std::uint64_t end_offset_;
  std::uint64_t bits_left_;         // in the range, not yet taken
  std::vector<unsigned char> chunk_;
  std::size_t chunk_at_ = 0;
  std::uint64_t buffer_ = 0;        // bits waiting, the next one at bit 63
  int buffered_ = 0;
  bool damaged_ = false;
};

// A prefix code as both formats state it: the length of each symbol's code, codes given in
// order of length, then of symbol (canonical).
class HuffmanCode {
 public:
  // False when the lengths (each at most 16) leave codes over or unused.
  bool Build(const std::uint8_t* lengths, int symbols, int table_bits);
  // A code of one symbol that takes no bits.
  void BuildSingle(int symbol);
  // The next symbol, or -1 on a code the table does not hold.
  int Decode(PackedBits& bits) const;

 private:
  int table_bits_ = 0;
  // For codes no longer than table_bits_: symbol and length, looked up by the next bits.
  std::vector<std::uint32_t> table_;
  int count_[17] = {};                // codes of each length
  std::vector<std::uint16_t> sorted_; // symbols in code order
};

struct LzhParameters {
  int dictionary_bits;  // the window is 2^dictionary_bits bytes
  int position_codes;   // symbols of the position code: dictionary_bits + 1
  int position_bits;    // bits that state how many position code lengths follow
};

inline constexpr LzhParameters ArjLzhParameters{16, 17, 5};  // ARJ writes no match farther back than 26624
inline constexpr LzhParameters Lh5Parameters{13, 14, 4};
inline constexpr LzhParameters Lh6Parameters{15, 16, 5};
inline constexpr LzhParameters Lh7Parameters{16, 17, 5};

// The output of an LZ77 decoder: the window of what was produced, and a match in progress.
class SlidingWindow {
 public:
  explicit SlidingWindow(int dictionary_bits);
  // Copies what is left of the current match, as far as `size` allows; how many bytes.
  std::size_t ContinueMatch(char* out, std::size_t size);
  void Literal(char* out, unsigned char byte);
  // False when the distance reaches before the first byte produced or beyond the window.
  bool StartMatch(std::uint32_t distance, std::uint32_t length);
  bool InMatch() const { return match_left_ != 0; }

 private:
  std::vector<char> window_;
  std::size_t mask_;
  std::size_t at_ = 0;
  std::uint64_t produced_ = 0;
  std::uint32_t match_distance_ = 0;
  std::uint32_t match_left_ = 0;
};

class LzhDecoder {
 public:
  LzhDecoder(std::shared_ptr<ByteSource> source, std::uint64_t offset, std::uint64_t size, LzhParameters parameters);
  // The next `size` bytes of the unpacked data (the stream states no end of its own: the caller
  // asks for no more than the entry's size): `size`, or -1 when the packed data are damaged.
  std::ptrdiff_t Decode(char* out, std::size_t size);

 private:
  bool ReadBlockStart();
  bool ReadSmallCode(HuffmanCode& code, std::uint8_t* lengths, int symbols, int count_bits, int zeros_after);
  bool ReadLiteralCode();

  PackedBits bits_;
  LzhParameters parameters_;
  SlidingWindow window_;
  std::uint32_t block_left_ = 0;  // symbols left in this block
  HuffmanCode length_code_;       // of the literal code's lengths
  HuffmanCode literal_code_;      // literals and match lengths
  HuffmanCode position_code_;
  bool damaged_ = false;
};

}  // namespace magazin
