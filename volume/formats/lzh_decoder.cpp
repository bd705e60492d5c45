// The LZ77 decoder with static Huffman blocks shared by ARJ's methods 1 to 3 and LHA's -lh5- to -lh7-.
//
// A block starts with its number of symbols (16 bits), then three codes given by their lengths:
// a small code (19 symbols) in which the literal code's lengths are written, the literal code
// (256 bytes and 254 match lengths, 3 to 256), and the position code, whose symbol n stands for
// the n-bit distance 2^(n-1) + (n-1 further bits), plus one.
#include "volume/formats/lzh_decoder.h"

#include <algorithm>

namespace magazin {

namespace {

constexpr std::size_t ChunkBytes = 4096;
constexpr int LengthSymbols = 19;       // code lengths 0..16 and three kinds of run of zero lengths
constexpr int LengthCountBits = 5;
constexpr int LiteralSymbols = 510;     // 256 bytes, match lengths 3..256
constexpr int LiteralCountBits = 9;
constexpr int MinMatch = 3;
constexpr std::uint32_t NoShortCode = 0xFFFFFFFF;

}  // namespace

PackedBits::PackedBits(std::shared_ptr<ByteSource> source, std::uint64_t offset, std::uint64_t size)
    : source_(std::move(source)), next_offset_(offset) {
  // A range the source does not hold is cut to what it holds; reading on then finds it damaged.
  const std::uint64_t source_size = source_ ? source_->Size() : 0;
  if (next_offset_ > source_size) next_offset_ = source_size;
  size = std::min(size, source_size - next_offset_);
  end_offset_ = next_offset_ + size;
  bits_left_ = size * 8;
}

void PackedBits::Refill() {
  while (buffered_ <= 56) {
    if (chunk_at_ == chunk_.size()) {
      chunk_at_ = 0;
      chunk_.clear();
      if (next_offset_ < end_offset_) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(ChunkBytes, end_offset_ - next_offset_));
        chunk_.resize(count);
        const std::ptrdiff_t read = source_->ReadAt(next_offset_, reinterpret_cast<char*>(chunk_.data()), count);
        if (read != static_cast<std::ptrdiff_t>(count)) {
          damaged_ = true;
          std::fill(chunk_.begin(), chunk_.end(), 0);
        }
        next_offset_ += count;
      }
    }
    const unsigned char byte = chunk_at_ < chunk_.size() ? chunk_[chunk_at_++] : 0;
    buffer_ |= static_cast<std::uint64_t>(byte) << (56 - buffered_);
    buffered_ += 8;
  }
}

std::uint32_t PackedBits::Peek(int count) {
  if (count == 0) return 0;
  if (buffered_ < count) Refill();
  return static_cast<std::uint32_t>(buffer_ >> (64 - count));
}

void PackedBits::Skip(int count) {
  if (count == 0) return;
  if (buffered_ < count) Refill();
  buffer_ <<= count;
  buffered_ -= count;
  const auto taken = static_cast<std::uint64_t>(count);
  if (taken > bits_left_) {
    damaged_ = true;
    bits_left_ = 0;
  } else {
    bits_left_ -= taken;
  }
}

std::uint32_t PackedBits::Get(int count) {
  const std::uint32_t value = Peek(count);
  Skip(count);
  return value;
}

bool HuffmanCode::Build(const std::uint8_t* lengths, int symbols, int table_bits) {
  std::fill(std::begin(count_), std::end(count_), 0);
  for (int symbol = 0; symbol < symbols; ++symbol) {
    if (lengths[symbol] > 16) return false;
    ++count_[lengths[symbol]];
  }
  // Every code of n bits takes 2^(16-n) of the 2^16 16-bit patterns: they must take all, once.
  std::int64_t left = 1;
  for (int length = 1; length <= 16; ++length) {
    left = (left << 1) - count_[length];
    if (left < 0) return false;
  }
  if (left != 0) return false;

  int first_of_length[17] = {};
  for (int length = 1, at = 0; length <= 16; ++length) {
    first_of_length[length] = at;
    at += count_[length];
  }
  sorted_.assign(static_cast<std::size_t>(symbols - count_[0]), 0);
  for (int symbol = 0; symbol < symbols; ++symbol) {
    if (lengths[symbol] != 0) sorted_[static_cast<std::size_t>(first_of_length[lengths[symbol]]++)] = static_cast<std::uint16_t>(symbol);
  }

  table_bits_ = table_bits;
  table_.assign(std::size_t{1} << table_bits, NoShortCode);
  std::uint32_t code = 0;
  std::size_t index = 0;
  for (int length = 1; length <= table_bits; ++length) {
    for (int i = 0; i < count_[length]; ++i, ++code) {
      const std::uint32_t entry = sorted_[index++] | static_cast<std::uint32_t>(length) << 16;
      const std::size_t start = static_cast<std::size_t>(code) << (table_bits - length);
      std::fill_n(table_.begin() + static_cast<std::ptrdiff_t>(start), std::size_t{1} << (table_bits - length), entry);
    }
    code <<= 1;
  }
  return true;
}

void HuffmanCode::BuildSingle(int symbol) {
  std::fill(std::begin(count_), std::end(count_), 0);
  sorted_.clear();
  table_bits_ = 0;
  table_.assign(1, static_cast<std::uint32_t>(symbol));  // of length 0
}

int HuffmanCode::Decode(PackedBits& bits) const {
  const std::uint32_t entry = table_[bits.Peek(table_bits_)];
  if (entry != NoShortCode) {
    bits.Skip(static_cast<int>(entry >> 16));
    return static_cast<int>(entry & 0xFFFF);
  }
  // A code longer than the table: walked length by length, as canonical codes allow.
  const std::uint32_t next = bits.Peek(16);
  std::uint32_t first = 0;
  std::size_t index = 0;
  for (int length = 1; length <= 16; ++length) {
    const std::uint32_t code = next >> (16 - length);
    const auto count = static_cast<std::uint32_t>(count_[length]);
    if (code >= first && code - first < count) {
      bits.Skip(length);
      return sorted_[index + code - first];
    }
    index += count;
    first = (first + count) << 1;
  }
  return -1;
}

SlidingWindow::SlidingWindow(int dictionary_bits)
    : window_(std::size_t{1} << dictionary_bits), mask_(window_.size() - 1) {}

std::size_t SlidingWindow::ContinueMatch(char* out, std::size_t size) {
  const std::size_t count = std::min<std::size_t>(size, match_left_);
  for (std::size_t i = 0; i < count; ++i) {
    const char byte = window_[(at_ - match_distance_) & mask_];
    window_[at_] = byte;
    out[i] = byte;
    at_ = (at_ + 1) & mask_;
  }
  produced_ += count;
  match_left_ -= static_cast<std::uint32_t>(count);
  return count;
}

void SlidingWindow::Literal(char* out, unsigned char byte) {
  window_[at_] = static_cast<char>(byte);
  *out = static_cast<char>(byte);
  at_ = (at_ + 1) & mask_;
  ++produced_;
}

bool SlidingWindow::StartMatch(std::uint32_t distance, std::uint32_t length) {
  if (distance == 0 || distance > produced_ || distance > window_.size()) return false;
  match_distance_ = distance;
  match_left_ = length;
  return true;
}

LzhDecoder::LzhDecoder(std::shared_ptr<ByteSource> source, std::uint64_t offset, std::uint64_t size,
                       LzhParameters parameters)
    : bits_(std::move(source), offset, size), parameters_(parameters), window_(parameters.dictionary_bits) {}

std::ptrdiff_t LzhDecoder::Decode(char* out, std::size_t size) {
  std::size_t done = 0;
  while (!damaged_ && done < size) {
    if (window_.InMatch()) {
      done += window_.ContinueMatch(out + done, size - done);
      continue;
    }
    if (block_left_ == 0 && !ReadBlockStart()) {
      damaged_ = true;
      break;
    }
    --block_left_;
    const int symbol = literal_code_.Decode(bits_);
    if (symbol < 0) {
      damaged_ = true;
    } else if (symbol < 256) {
      window_.Literal(out + done++, static_cast<unsigned char>(symbol));
    } else {
      int position = position_code_.Decode(bits_);
      if (position < 0) {
        damaged_ = true;
        break;
      }
      std::uint32_t distance = static_cast<std::uint32_t>(position);
      if (position > 1) distance = (1u << (position - 1)) + bits_.Get(position - 1);
      const auto length = static_cast<std::uint32_t>(symbol - 256 + MinMatch);
      if (!window_.StartMatch(distance + 1, length)) damaged_ = true;
    }
    if (bits_.Damaged()) damaged_ = true;
  }
  return damaged_ ? -1 : static_cast<std::ptrdiff_t>(done);
}

bool LzhDecoder::ReadBlockStart() {
  block_left_ = bits_.Get(16);
  if (block_left_ == 0) return false;
  std::uint8_t lengths[LengthSymbols];  // the position code has fewer symbols
  return ReadSmallCode(length_code_, lengths, LengthSymbols, LengthCountBits, 3) && ReadLiteralCode() &&
         ReadSmallCode(position_code_, lengths, parameters_.position_codes, parameters_.position_bits, -1) &&
         !bits_.Damaged();
}

// The length code and the position code: how many lengths follow, then each in 3 bits, where 7
// goes on with one more for each further 1 bit up to a 0 bit. In the length code, the third
// length is followed by 2 bits of further zero lengths. A count of 0 gives the one symbol that
// follows, of no bits.
bool LzhDecoder::ReadSmallCode(HuffmanCode& code, std::uint8_t* lengths, int symbols, int count_bits,
                               int zeros_after) {
  const auto stated = static_cast<int>(bits_.Get(count_bits));
  if (stated == 0) {
    const auto symbol = static_cast<int>(bits_.Get(count_bits));
    if (symbol >= symbols) return false;
    code.BuildSingle(symbol);
    return true;
  }
  if (stated > symbols) return false;
  std::fill_n(lengths, symbols, std::uint8_t{0});
  int i = 0;
  while (i < stated) {
    auto length = static_cast<int>(bits_.Get(3));
    if (length == 7) {
      while (bits_.Get(1) == 1) {
        if (++length > 16) return false;
      }
    }
    lengths[i++] = static_cast<std::uint8_t>(length);
    if (i == zeros_after) {
      i += static_cast<int>(bits_.Get(2));
      if (i > symbols) return false;
    }
  }
  return code.Build(lengths, symbols, 8);
}

// The literal code's lengths, written in the length code: 0 is one zero length, 1 is 3 to 18
// of them (4 bits), 2 is 20 to 531 (9 bits), and n above 2 is the length n - 2.
bool LzhDecoder::ReadLiteralCode() {
  const auto stated = static_cast<int>(bits_.Get(LiteralCountBits));
  if (stated == 0) {
    const auto symbol = static_cast<int>(bits_.Get(LiteralCountBits));
    if (symbol >= LiteralSymbols) return false;
    literal_code_.BuildSingle(symbol);
    return true;
  }
  if (stated > LiteralSymbols) return false;
  std::uint8_t lengths[LiteralSymbols] = {};
  int i = 0;
  while (i < stated) {
    const int symbol = length_code_.Decode(bits_);
    if (symbol < 0) return false;
    if (symbol <= 2) {
      const int zeros = symbol == 0 ? 1 : symbol == 1 ? static_cast<int>(bits_.Get(4)) + 3 : static_cast<int>(bits_.Get(9)) + 20;
      i += zeros;
      if (i > LiteralSymbols) return false;
    } else {
      lengths[i++] = static_cast<std::uint8_t>(symbol - 2);
    }
  }
  return literal_code_.Build(lengths, LiteralSymbols, 12);
}

}  // namespace magazin
