// Where a pair of codes stands in a line of text.
#include "platform/code_pairs.h"

#include <bit>

namespace magazin {

CodePairs::CodePairs(const std::vector<char>& first, const std::vector<char>& second) : pair_(!second.empty()) {
  for (char code : first) first_[static_cast<unsigned char>(code)] = true;
  for (char code : second) second_[static_cast<unsigned char>(code)] = true;
#if defined(__SSE2__)
  spread_ = first.size() <= MostCodes && second.size() <= MostCodes;
  if (spread_) {
    first_spread_ = SpreadOf(first);
    second_spread_ = SpreadOf(second);
  }
#endif
}

bool CodePairs::At(std::string_view line, std::size_t place) const {
  return first_[static_cast<unsigned char>(line[place])] && (!pair_ || second_[static_cast<unsigned char>(line[place + 1])]);
}

bool CodePairs::Find(std::string_view line, std::size_t places, const std::function<bool(std::size_t)>& take) const {
  std::size_t place = 0;
#if defined(__SSE2__)
  // Sixteen places at once, as long as the sixteen bytes (and for a pair the one after them)
  // lie in the line: `places` leaves that byte.
  if (spread_) {
    for (; place + 16 <= places; place += 16) {
      unsigned found = Among(line.data() + place, first_spread_);
      if (pair_ && found != 0) found &= Among(line.data() + place + 1, second_spread_);
      for (; found != 0; found &= found - 1) {
        if (take(place + static_cast<std::size_t>(std::countr_zero(found)))) return true;
      }
    }
  }
#endif
  for (; place < places; ++place) {
    if (At(line, place) && take(place)) return true;
  }
  return false;
}

#if defined(__SSE2__)
CodePairs::Spread CodePairs::SpreadOf(const std::vector<char>& codes) {
  Spread spread;
  for (; spread.count < codes.size(); ++spread.count) spread.codes[spread.count] = _mm_set1_epi8(codes[spread.count]);
  return spread;
}

// Which of the sixteen bytes at `bytes` are one of the codes, one bit each.
unsigned CodePairs::Among(const char* bytes, const Spread& spread) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i found = _mm_setzero_si128();
  for (std::size_t i = 0; i < spread.count; ++i) found = _mm_or_si128(found, _mm_cmpeq_epi8(chunk, spread.codes[i]));
  return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#endif

}  // namespace magazin
