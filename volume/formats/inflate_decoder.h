// Deflate and Deflate64 (ZIP's methods 8 and 9) unpacked here, for the ZIP reader in every
// build: a packed range of a byte source, unpacked only as far as it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "volume/byte_source.h"
#include "volume/formats/lzh_decoder.h"

namespace magazin {

class InflateDecoder {
 public:
  // Deflate64 differs from deflate only in its 64 KiB window, the length code 285 (3 plus 16
  // extra bits, not 258) and the distance codes 30 and 31 (up to 65536 back).
  InflateDecoder(std::shared_ptr<ByteSource> source, std::uint64_t offset, std::uint64_t size, bool deflate64);

  // Up to `size` unpacked bytes: fewer only where the data ended; -1 once they are damaged.
  std::ptrdiff_t Decode(char* out, std::size_t size);
  // Whether the last block has ended with everything it held given out.
  bool Ended() const { return last_block_done_ && !window_.InMatch() && stored_left_ == 0; }

 private:
  // A canonical prefix code: how many codes of each length, the symbols in code order.
  struct Code {
    std::uint16_t count[16] = {};
    std::vector<std::uint16_t> symbols;
  };

  std::uint32_t Bits(int count);
  bool Build(Code& code, const std::uint8_t* lengths, int symbols);
  int Symbol(const Code& code);
  bool StartBlock();
  bool ReadDynamicCodes();

  std::shared_ptr<ByteSource> source_;
  std::uint64_t next_ = 0, end_ = 0;
  std::vector<unsigned char> chunk_;
  std::size_t chunk_at_ = 0;
  std::uint32_t bit_buffer_ = 0;
  int bit_count_ = 0;
  bool deflate64_;
  SlidingWindow window_;
  Code literals_, distances_;
  bool in_block_ = false, stored_ = false, last_block_ = false, last_block_done_ = false, damaged_ = false;
  std::uint32_t stored_left_ = 0;
};

}  // namespace magazin
