// Where a pair of codes stands in a line of text.
#include "platform/code_pairs.h"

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

unsigned CodePairs::In16(const char* bytes) const {
#if defined(__SSE2__)
  if (spread_) {
    const unsigned found = Among(bytes, first_spread_);
    return pair_ && found != 0 ? found & Among(bytes + 1, second_spread_) : found;
  }
#endif
  unsigned found = 0;
  for (std::size_t place = 0; place < Group; ++place) {
    if (At(bytes + place)) found |= 1u << place;
  }
  return found;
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
