// Where a pair of codes stands in a line of text.
#include "platform/code_pairs.h"

namespace magazin {

CodePairs::CodePairs(const std::vector<char>& first, const std::vector<char>& second) : pair_(!second.empty()) {
  // Through unsigned char, as a code above 127 could otherwise be a negative index.
  for (char code : first) first_[static_cast<unsigned char>(code)] = true;
  for (char code : second) second_[static_cast<unsigned char>(code)] = true;
#if defined(__SSE2__)
  // Both sides must fit, since In16 takes one path for the whole pair.
  spread_ = first.size() <= MostCodes && second.size() <= MostCodes;
  if (spread_) {
    first_spread_ = SpreadOf(first);
    second_spread_ = SpreadOf(second);
  }
#endif
}

unsigned CodePairs::In16OneByOne(const char* bytes) const {
  unsigned found = 0;
  for (std::size_t place = 0; place < Group; ++place) {
    if (At(bytes + place)) found |= 1u << place;
  }
  return found;
}

#if defined(__SSE2__)
CodePairs::Spread CodePairs::SpreadOf(const std::vector<char>& codes) {
  Spread spread;
  // The count is also the loop index and ends as the number of codes. The caller checks the limit
  // first, as nothing here stops a write past the array.
  for (; spread.count < codes.size(); ++spread.count) spread.codes[spread.count] = _mm_set1_epi8(codes[spread.count]);
  return spread;
}
#endif

}  // namespace magazin
