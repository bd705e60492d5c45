// Where a pair of codes stands in a line of text: one of a few codes, then one of a few others,
// looked for sixteen places at a time where the processor allows.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace magazin {

class CodePairs {
 public:
  // The codes the pair's first byte may be, and those its second may be; with no second codes
  // the first byte alone is looked for.
  CodePairs(const std::vector<char>& first, const std::vector<char>& second);

  // Sixteen places are looked at in one go.
  static constexpr std::size_t Group = 16;
  // Where among the sixteen places from `bytes` the pair stands, one bit a place (bit 0 the
  // first). The sixteen bytes must be there, and with second codes the one after them too.
  unsigned In16(const char* bytes) const {
#if defined(__SSE2__)
    if (spread_) {
      const unsigned found = Among(bytes, first_spread_);
      return pair_ && found != 0 ? found & Among(bytes + 1, second_spread_) : found;
    }
#endif
    return In16OneByOne(bytes);
  }
  // Whether the pair stands at `bytes` (and the byte after it, with second codes).
  bool At(const char* bytes) const {
    return first_[static_cast<unsigned char>(bytes[0])] && (!pair_ || second_[static_cast<unsigned char>(bytes[1])]);
  }

 private:
  unsigned In16OneByOne(const char* bytes) const;
  std::array<bool, 256> first_{}, second_{};
  bool pair_ = false;
#if defined(__SSE2__)
  // Up to this many codes a side are compared sixteen bytes at once; a side with more goes byte
  // by byte (a letter and the letters alike it are at most two or three).
  static constexpr std::size_t MostCodes = 4;
  struct Spread {
    __m128i codes[MostCodes] = {};  // each code in all sixteen bytes
    std::size_t count = 0;
  };
  static Spread SpreadOf(const std::vector<char>& codes);
  // Which of the sixteen bytes at `bytes` are one of the codes, one bit each.
  static unsigned Among(const char* bytes, const Spread& spread) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i found = _mm_setzero_si128();
    for (std::size_t i = 0; i < spread.count; ++i) found = _mm_or_si128(found, _mm_cmpeq_epi8(chunk, spread.codes[i]));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }
  Spread first_spread_, second_spread_;
  bool spread_ = false;
#endif
};

}  // namespace magazin
