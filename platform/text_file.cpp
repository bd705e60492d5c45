// A DOS text file opened for reading, read line by line in large blocks.
#include "platform/text_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/code_page_437.h"

namespace magazin {

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;

}  // namespace

// The first carriage return in [start, stop), or nothing. Most lines are short, and a call of
// memchr for each costs more than the line itself: the first 64 bytes are looked at here at
// once, without a branch, and only a longer line goes on to memchr. The buffer has room behind
// its end, so these 64 bytes can always be loaded; what lies past `stop` is masked off. With
// `line_feeds`, a line feed is looked for as well. The line ends found in those 64 bytes are
// kept, so that the lines after a short one are found without looking again.
const char* TextFile::FindLineEnd(const char* start, const char* stop, bool line_feeds) {
#if defined(__SSE2__)
  // Before the first look there is nothing kept (and no pointer to count from).
  if (ends_start_ != nullptr && start >= ends_start_ && start - ends_start_ < 64) {
    const std::uint64_t later = ends_ >> (start - ends_start_);
    if (later != 0) return start + std::countr_zero(later);
    if (ends_reach_stop_) return nullptr;
  }
  const auto length = static_cast<std::size_t>(stop - start);
  const __m128i carriage_returns = _mm_set1_epi8(CarriageReturn);
  const __m128i line_feed_bytes = _mm_set1_epi8(line_feeds ? LineFeed : CarriageReturn);
  auto sixteen = [&](int part) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + 16 * part));
    __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_returns), _mm_cmpeq_epi8(bytes, line_feed_bytes));
    return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(ends))};
  };
  std::uint64_t bits = sixteen(0) | sixteen(1) << 16 | sixteen(2) << 32 | sixteen(3) << 48;
  if (length < 64) bits &= (std::uint64_t{1} << length) - 1;
  ends_start_ = start;
  ends_ = bits;
  ends_reach_stop_ = length <= 64;
  if (bits != 0) return start + std::countr_zero(bits);
  if (length <= 64) return nullptr;
  start += 64;
#endif
  if (line_feeds) {
    const char* end = std::find_if(start, stop, [](char c) { return c == CarriageReturn || c == LineFeed; });
    return end == stop ? nullptr : end;
  }
  return static_cast<const char*>(std::memchr(start, CarriageReturn, static_cast<std::size_t>(stop - start)));
}

namespace {

// How many bytes a UTF-8 sequence that starts with `lead` has; 0 for a byte no sequence starts
// with.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

constexpr char Unmapped = '?';

// The code page 437 byte of one UTF-8 character. A character whose code would end a line or the
// text (the graphic forms of CR, LF and Ctrl-Z) cannot have stood in the text of the original,
// where that code never shows: it becomes '?' too, so that a copy never reads apart differently.
char CodeFor(char32_t character) {
  const std::optional<std::uint8_t> code = Cp437Code(character);
  if (!code) return Unmapped;
  if (character >= 0x80 && (*code == CarriageReturn || *code == LineFeed || *code == CtrlZ)) return Unmapped;
  return static_cast<char>(*code);
}

}  // namespace

namespace {

// The buffers of the last text file closed on this thread, for the next one.
struct SpareRoom {
  std::vector<char> buffer;
  std::vector<char> raw;
};
thread_local SpareRoom spare;

}  // namespace

TextFile::TextFile(std::unique_ptr<VolumeFile> file, std::size_t block_size, TextMode mode)
    : file_(std::move(file)),
      block_size_(std::max<std::size_t>(block_size, 1)),
      mode_(mode),
      buffer_(std::move(spare.buffer)),
      raw_(std::move(spare.raw)) {
  // A UTF-8 block may end with a character cut off, which the next block then starts with.
  // Room that is large enough already stays as it is: nothing is read from it before a block
  // is read into it.
  const std::size_t buffer_size = block_size_ + (mode.utf8 ? Utf8Carry : 0) + ScanSlack;
  if (buffer_.size() < buffer_size) buffer_.resize(buffer_size);
  if (mode_.utf8 && raw_.size() < block_size_ + Utf8Carry) raw_.resize(block_size_ + Utf8Carry);
}

TextFile::~TextFile() {
  if (buffer_.size() > spare.buffer.size()) spare.buffer = std::move(buffer_);
  if (raw_.size() > spare.raw.size()) spare.raw = std::move(raw_);
}

std::ptrdiff_t TextFile::ReadBlock() {
  if (mode_.utf8) return ReadUtf8Block();
  return file_->Read(buffer_.data(), block_size_);
}

std::ptrdiff_t TextFile::ReadUtf8Block() {
  for (;;) {
    // The part of a character cut off last time stands first; together with it no more than a
    // block is read, so a block of text is never longer than a block of the file but for that.
    const std::size_t wanted = block_size_ > carried_ ? block_size_ - carried_ : 1;
    const std::ptrdiff_t got = file_->Read(raw_.data() + carried_, wanted);
    if (got < 0) return -1;
    const std::size_t size = carried_ + static_cast<std::size_t>(got);
    const bool last = got == 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw_.data());
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < size) {
      const int length = SequenceLength(bytes[in]);
      if (length == 1) {
        buffer_[out++] = static_cast<char>(bytes[in++]);
        continue;
      }
      if (length == 0) {  // a stray continuation byte, or a lead byte UTF-8 never uses
        buffer_[out++] = Unmapped;
        ++in;
        continue;
      }
      const auto need = static_cast<std::size_t>(length);
      // How many of the bytes after the lead continue it.
      std::size_t continued = 1;
      while (continued < need && in + continued < size && (bytes[in + continued] & 0xC0) == 0x80) ++continued;
      if (continued < need && in + continued == size && !last) break;  // cut off: read on
      if (continued < need) {  // broken off by another byte, or by the end of the file
        buffer_[out++] = Unmapped;
        in += continued;
        continue;
      }
      char32_t character = bytes[in] & (0x7Fu >> need);
      for (std::size_t i = 1; i < need; ++i) character = character << 6 | (bytes[in + i] & 0x3Fu);
      static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
      const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
      const bool valid = character >= Least[need] && character <= 0x10FFFF && !surrogate;
      const bool byte_order_mark = character == 0xFEFF && at_start_ && in == 0;
      if (!byte_order_mark) buffer_[out++] = valid ? CodeFor(character) : Unmapped;
      in += need;
    }
    if (in > 0) at_start_ = false;
    carried_ = size - in;
    std::memmove(raw_.data(), raw_.data() + in, carried_);
    if (out > 0 || last) return static_cast<std::ptrdiff_t>(out);
  }
}

bool TextFile::Refill() {
  if (eof_) return false;
  begin_ = end_ = 0;
  ends_start_ = nullptr;  // the buffer's bytes change
  for (;;) {
    const std::ptrdiff_t got = ReadBlock();
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
      // Nothing after a Ctrl-Z is ever read: the text ends there, so the block ends there too
      // and no line scan has to look out for it.
      if (const void* ctrl_z = std::memchr(buffer_.data(), CtrlZ, end_)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - buffer_.data());
        eof_ = true;
      }
      if (end_ > 0 || eof_) return end_ > 0;
      continue;
    }
    // A file that would make a read wait (some files of /proc and /sys look regular) fails in
    // the volume's read instead: that is a read error like any other.
    if (got < 0) failed_ = true;
    eof_ = true;
    return false;
  }
}

template <typename Take>
TextFile::Status TextFile::ReadLineWith(Take take) {
  if (AtEnd()) return failed_ ? Status::ReadError : Status::PastEnd;
  do {
    const char* start = buffer_.data() + begin_;
    const char* line_end = FindLineEnd(start, buffer_.data() + end_, mode_.line_feed_ends);
    if (line_end == nullptr) {
      take(std::string_view(start, end_ - begin_));
      begin_ = end_;
      continue;
    }
    auto part = static_cast<std::size_t>(line_end - start);
    if (part > 0) take(std::string_view(start, part));
    begin_ += part + 1;  // and the line end
    if (*line_end == CarriageReturn && Peek() == LineFeed) ++begin_;
    return Status::Ok;
  } while (Fill());
  // The file ended, or a Ctrl-Z ended the text, within the line: it counts.
  return failed_ ? Status::ReadError : Status::Ok;
}

TextFile::Status TextFile::ReadLine(LineSink& sink) {
  return ReadLineWith([&sink](std::string_view piece) { sink.Take(piece); });
}

TextFile::Status TextFile::ReadLine(std::string_view& line, std::size_t keep) {
  // Most lines lie whole in the buffer, with the byte after their carriage return: they are
  // handed out where they stand.
  if (begin_ < end_) {
    const char* start = buffer_.data() + begin_;
    const char* line_end = FindLineEnd(start, buffer_.data() + end_, mode_.line_feed_ends);
    if (line_end != nullptr && line_end + 1 < buffer_.data() + end_) {
      auto length = static_cast<std::size_t>(line_end - start);
      line = std::string_view(start, std::min(length, keep));
      begin_ += length + (line_end[0] == CarriageReturn && line_end[1] == LineFeed ? 2 : 1);
      return Status::Ok;
    }
  }
  spill_.clear();
  Status status = ReadLineWith([this, keep](std::string_view piece) {
    spill_.append(piece.substr(0, keep - std::min(keep, spill_.size())));
  });
  line = spill_;
  return status;
}

std::size_t TextFile::ReadLines(std::size_t keep, std::size_t most,
                               const std::function<void(std::string_view)>& take, Status& status) {
  status = Status::Ok;
  std::size_t count = 0;
  for (; count < most; ++count) {
    if (AtEnd()) {
      if (failed_) status = Status::ReadError;
      break;
    }
    std::string_view line;
    status = ReadLine(line, keep);
    if (status != Status::Ok) break;
    take(line);
  }
  return count;
}

void TextFile::SkipBlankLines() {
  const char* const text = buffer_.data();
  std::size_t line = begin_;  // where the line looked at starts
#if defined(__SSE2__)
  // Sixty-four bytes at a time while they are all blanks and line ends: a line feed there must
  // end a line (after a carriage return, or with line feeds ending lines), else it is text. The
  // lines ended in them are passed over; a carriage return in the last byte is left for the
  // bytes after it to tell.
  {
    const __m128i blanks = _mm_set1_epi8(' ');
    const __m128i carriage_returns = _mm_set1_epi8(CarriageReturn);
    const __m128i line_feed_bytes = _mm_set1_epi8(LineFeed);
    std::uint64_t carried_return = 0;  // at a line's start a line feed is text
    for (std::size_t at = begin_; at + 64 <= end_; at += 64) {
      std::uint64_t returns = 0, feeds = 0, spaces = 0;
      for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + 16 * part));
        const auto shift = static_cast<unsigned>(16 * part);
        returns |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriage_returns)))} << shift;
        feeds |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, line_feed_bytes)))} << shift;
        spaces |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blanks)))} << shift;
      }
      if ((returns | feeds | spaces) != ~std::uint64_t{0}) break;
      if (!mode_.line_feed_ends && (feeds & ~(returns << 1 | carried_return)) != 0) break;
      const std::uint64_t ends = feeds | (returns & ~(feeds >> 1) & ~(std::uint64_t{1} << 63));
      if (ends != 0) line = at + static_cast<std::size_t>(std::bit_width(ends));
      carried_return = returns >> 63;
    }
  }
#endif
  std::size_t at = line;
  while (at < end_) {
    const char c = text[at];
    if (c == ' ') {
      ++at;
      continue;
    }
    if (c == CarriageReturn) {
      // A line feed after it belongs to this end: where the next block would have to tell, a
      // read takes the line.
      if (at + 1 == end_) break;
      at += text[at + 1] == LineFeed ? 2 : 1;
    } else if (c == LineFeed && mode_.line_feed_ends) {
      ++at;
    } else {
      break;
    }
    line = at;
  }
  begin_ = line;
}

TextFile::Status TextFile::ReadLine(std::string& line, std::size_t keep) {
  std::string_view kept;
  Status status = ReadLine(kept, keep);
  line.assign(kept);
  return status;
}

}  // namespace magazin
