// Deflate and Deflate64: blocks, each stored, or Huffman-coded with the fixed codes or with codes
// it states itself; bits are taken least significant first, Huffman codes most significant first.
#include "volume/formats/inflate_decoder.h"

#include <algorithm>

namespace magazin {

namespace {

constexpr std::size_t ChunkBytes = 16 << 10;
// Also the highest index of Code::count. Index 0 there counts the symbols that have no code, so
// the loops over lengths start at 1.
constexpr int MaxCodeBits = 15;

// Indexed by the literal/length symbol less 257: the shortest match for that symbol, to which the
// number in its extra bits is added. Symbol 266 gives index 9, base 13 and one extra bit, so 13 or
// 14.
constexpr std::uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distances work the same way: symbol 4 has base 5 and one extra bit, so 5 or 6 bytes back. The
// last two entries are for Deflate64 alone; Decode refuses them otherwise.
constexpr std::uint32_t DistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                            49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                            2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::uint8_t DistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                            7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order the lengths of the code-length code come in.
constexpr std::uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace

// Nothing is read here; the first Decode fetches the first chunk. The window gets 16 bits for
// Deflate64's 64 KiB and 15 for the 32 KiB of deflate.
InflateDecoder::InflateDecoder(std::shared_ptr<ByteSource> source, std::uint64_t offset, std::uint64_t size,
                               bool deflate64)
    : source_(std::move(source)), next_(offset), end_(offset + size), deflate64_(deflate64),
      window_(deflate64 ? 16 : 15) {}

// Takes the next `count` bits, the first one lowest. Bytes are loaded only while bits are lacking,
// so at most 7 stay behind after a call. A count of 0 consumes nothing and gives 0, which the
// table entries without extra bits rely on. Failure also gives 0, so callers must look at damaged_
// before trusting a value.
std::uint32_t InflateDecoder::Bits(int count) {
  while (bit_count_ < count) {
    if (chunk_at_ == chunk_.size()) {
      if (next_ >= end_) {
        damaged_ = true;  // the packed bytes ended before the data did
        return 0;
      }
      chunk_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(ChunkBytes, end_ - next_)));
      if (!ReadExactly(*source_, next_, chunk_.size(), chunk_.data())) {
        damaged_ = true;
        chunk_.clear();
        return 0;
      }
      next_ += chunk_.size();
      chunk_at_ = 0;
    }
    bit_buffer_ |= static_cast<std::uint32_t>(chunk_[chunk_at_++]) << bit_count_;
    bit_count_ += 8;
  }
  const std::uint32_t value = count == 32 ? bit_buffer_ : bit_buffer_ & ((std::uint32_t{1} << count) - 1);
  bit_buffer_ = count == 32 ? 0 : bit_buffer_ >> count;
  bit_count_ -= count;
  return value;
}

// Turns code lengths into the tables Symbol walks; length 0 means the symbol is unused. Lengths
// {2, 1, 0, 2} give one code of 1 bit and two of 2 bits, and the symbols in the order 1, 0, 3.
bool InflateDecoder::Build(Code& code, const std::uint8_t* lengths, int symbols) {
  std::fill(std::begin(code.count), std::end(code.count), 0);
  for (int s = 0; s < symbols; ++s) ++code.count[lengths[s]];
  // Codes left over at each length: none may be taken twice. Codes left unused are allowed, as
  // a block with a single distance code has them.
  int left = 1;
  // `left` doubles with each further bit and loses the codes taken: lengths 1, 2, 2 leave 1, then
  // 0; three codes of length 1 leave -1 and are refused.
  for (int length = 1; length <= MaxCodeBits; ++length) {
    left = left * 2 - code.count[length];
    if (left < 0) return false;
  }
  // Where each length's symbols begin. Filling in rising symbol order keeps equal lengths sorted
  // by symbol, as canonical codes require.
  std::uint16_t offsets[16] = {};
  for (int length = 1; length < MaxCodeBits; ++length) {
    offsets[length + 1] = static_cast<std::uint16_t>(offsets[length] + code.count[length]);
  }
  code.symbols.assign(static_cast<std::size_t>(symbols), 0);
  for (int s = 0; s < symbols; ++s) {
    if (lengths[s] != 0) code.symbols[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
  }
  return true;
}

// Adds a bit at a time until the value falls among the codes of that length; `first` is the lowest
// such code and `index` its place in the symbols. With the code from lengths {2, 1, 0, 2}, bits 1,
// 1 miss at length 1, then 3 lies one past first = 2, giving symbols[1 + 1] = 3. Returns -1 if no
// code matches.
int InflateDecoder::Symbol(const Code& code) {
  int value = 0, first = 0, index = 0;
  for (int length = 1; length <= MaxCodeBits; ++length) {
    value |= static_cast<int>(Bits(1));
    const int count = code.count[length];
    if (value - count < first) return code.symbols[static_cast<std::size_t>(index + (value - first))];
    index += count;
    first = (first + count) << 1;
    value <<= 1;
    if (damaged_) return -1;
  }
  return -1;
}

bool InflateDecoder::ReadDynamicCodes() {
  const int literal_count = static_cast<int>(Bits(5)) + 257;
  const int distance_count = static_cast<int>(Bits(5)) + 1;
  const int length_count = static_cast<int>(Bits(4)) + 4;
  // The fields can state up to 288 and 32; this bound also keeps both sets within `lengths`.
  if (literal_count > 286 || distance_count > (deflate64_ ? 32 : 30)) return false;
  std::uint8_t lengths[286 + 32] = {};
  for (int i = 0; i < length_count; ++i) lengths[CodeLengthOrder[i]] = static_cast<std::uint8_t>(Bits(3));
  Code length_code;
  if (!Build(length_code, lengths, 19)) return false;
  // The array held the 19 code-length lengths until now and is reused for the real ones.
  std::fill(std::begin(lengths), std::end(lengths), 0);
  // Literal and distance lengths form one run, so a repeat may cross from the first set into the
  // second.
  for (int at = 0; at < literal_count + distance_count;) {
    const int symbol = Symbol(length_code);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[at++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint8_t repeated = 0;
    int times = 0;
    if (symbol == 16) {
      // Symbol 16 repeats the previous length, so it cannot come first; 17 and 18 repeat zero.
      if (at == 0) return false;
      repeated = lengths[at - 1];
      times = 3 + static_cast<int>(Bits(2));
    } else if (symbol == 17) {
      times = 3 + static_cast<int>(Bits(3));
    } else {
      times = 11 + static_cast<int>(Bits(7));
    }
    if (at + times > literal_count + distance_count) return false;
    while (times-- > 0) lengths[at++] = repeated;
  }
  if (lengths[256] == 0) return false;  // no code to end the block
  return !damaged_ && Build(literals_, lengths, literal_count) && Build(distances_, lengths + literal_count, distance_count);
}

bool InflateDecoder::StartBlock() {
  last_block_ = Bits(1) != 0;
  const std::uint32_t type = Bits(2);
  if (type == 0) {
    // Bits never holds a whole unread byte, so this drops only the rest of the current one.
    bit_buffer_ = 0;  // a stored block starts at the next byte
    bit_count_ = 0;
    const std::uint32_t length = Bits(16);
    const std::uint32_t check = Bits(16);
    // The second number is the complement of the first: length 5 comes with 0xFFFA.
    if ((length ^ 0xFFFF) != check) return false;
    stored_ = true;
    stored_left_ = length;
  } else if (type == 1) {
    std::uint8_t lengths[288 + 32];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    std::fill(lengths + 288, lengths + 320, 5);
    // The fixed codes cover symbols 286, 287 and distances 30, 31 so that the lengths come out
    // complete; Decode rejects those it has no meaning for.
    Build(literals_, lengths, 288);
    Build(distances_, lengths + 288, 32);
    stored_ = false;
  } else if (type == 2) {
    if (!ReadDynamicCodes()) return false;
    stored_ = false;
  } else {
    return false;
  }
  in_block_ = !damaged_;
  return in_block_;
}

// Resumable: a block or match cut off by a full buffer goes on in the next call. Damage gives -1
// even if this call had already written bytes.
std::ptrdiff_t InflateDecoder::Decode(char* out, std::size_t size) {
  std::size_t done = 0;
  while (!damaged_ && done < size) {
    // A pending match comes before any new symbol, as its bytes precede whatever the next bits
    // say.
    if (window_.InMatch()) {
      done += window_.ContinueMatch(out + done, size - done);
      continue;
    }
    if (!in_block_) {
      if (last_block_done_) break;
      if (!StartBlock()) {
        damaged_ = true;
        break;
      }
    }
    if (stored_) {
      if (stored_left_ == 0) {
        in_block_ = false;
        last_block_done_ = last_block_;
        continue;
      }
      const auto byte = static_cast<unsigned char>(Bits(8));
      if (damaged_) break;
      window_.Literal(out + done++, byte);
      --stored_left_;
      continue;
    }
    const int symbol = Symbol(literals_);
    if (symbol < 0 || damaged_) {
      damaged_ = true;
      break;
    }
    if (symbol < 256) {
      window_.Literal(out + done++, static_cast<unsigned char>(symbol));
    } else if (symbol == 256) {
      // This symbol is read only while output is still wanted, so a call filled exactly by the
      // last byte leaves Ended() false until a further Decode.
      in_block_ = false;
      last_block_done_ = last_block_;
    } else {
      const int index = symbol - 257;
      if (index >= 29) {
        damaged_ = true;
        break;
      }
      std::uint32_t length = LengthBase[index] + Bits(LengthExtra[index]);
      // Index 28 has no extra bits in the table, so no input was consumed above and all 16 are
      // still to come.
      if (deflate64_ && index == 28) length = 3 + Bits(16);
      const int distance_symbol = Symbol(distances_);
      if (distance_symbol < 0 || distance_symbol >= (deflate64_ ? 32 : 30)) {
        damaged_ = true;
        break;
      }
      const std::uint32_t distance = DistanceBase[distance_symbol] + Bits(DistanceExtra[distance_symbol]);
      if (damaged_ || !window_.StartMatch(distance, length)) damaged_ = true;
    }
  }
  if (damaged_) return -1;
  return static_cast<std::ptrdiff_t>(done);
}

}  // namespace magazin
