// A DOS text file opened for reading, read line by line in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "volume/volume.h"

namespace magazin {

// Takes the bytes of one line as they pass, piece by piece: a line is read whole, but a reader
// keeps only what it needs of it, so no line is ever held whole however long it is.
class LineSink {
 public:
  // The next bytes of the line, in order; never holds a line end or a Ctrl-Z.
  virtual void Take(std::string_view piece) = 0;

 protected:
  ~LineSink() = default;
};

// How the bytes of a file are taken, for copies of an issue made in later times.
struct TextMode {
  // A line feed alone also ends a line, as in copies whose line ends were converted.
  bool line_feed_ends = false;
  // The file is UTF-8 and is read as the code page 437 it was made from: each character becomes
  // its code, one without a code (or a broken sequence) a '?'. A byte order mark at the start is
  // dropped.
  bool utf8 = false;
};

// A line ends at a carriage return, and a line feed right after it belongs to that end; a line
// feed anywhere else is an ordinary byte, unless TextMode::line_feed_ends makes it an end of its
// own. A Ctrl-Z ends the text (and the line it stands in). A last line without a line end counts.
class TextFile {
 public:
  enum class Status { Ok, PastEnd, ReadError };

  static constexpr std::size_t DefaultBlockSize = 64 * 1024;

  // Reads `file` from where it stands, `block_size` bytes at a time (at least one); a fuzzer or
  // a test sets it small, so that short inputs already cross many block edges and no large
  // buffer is set up for each. The room the last file closed on this thread read into is used
  // again: opening one file after another costs no new buffer and no clearing of it.
  explicit TextFile(std::unique_ptr<VolumeFile> file, std::size_t block_size = DefaultBlockSize,
                    TextMode mode = {});
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The end of the text: no byte left, or the next byte is a Ctrl-Z. A failed read also ends
  // it; Failed() tells the two apart.
  bool AtEnd() { return begin_ == end_ && !Refill(); }
  // Reads the next line whole, handing its bytes to `sink`. A read that fails part way through
  // a line gives ReadError, after the bytes read so far.
  Status ReadLine(LineSink& sink);
  // Reads the next line whole and keeps its first `keep` bytes in `line`.
  Status ReadLine(std::string& line, std::size_t keep);
  // The same, with `line` pointing at the kept bytes where they lie in the file's buffer, so
  // nothing is copied; good until the next read.
  Status ReadLine(std::string_view& line, std::size_t keep);
  bool Failed() const { return failed_; }
  // Reads lines until the text ends or `most` of them are read, handing the first `keep` bytes
  // of each to `take` where they lie (good during the call): what AtEnd and ReadLine in turn
  // would do. Gives how many were read; `status` is ReadError when a read failed (no line is
  // handed on for it), else Ok.
  std::size_t ReadLines(std::size_t keep, std::size_t most, const std::function<void(std::string_view)>& take,
                        Status& status);
  // Skips the lines ahead that hold nothing but blanks, as reading each of them would, as far as
  // they lie whole in the buffer; stops before any other line, and before a blank one that runs
  // on past the buffer, which a read then takes as it takes any line.
  void SkipBlankLines();

 private:
  // Reads the next block once the buffer is used up: false at the end of the file, at a
  // Ctrl-Z, or on a read error.
  bool Refill();
  // The next bytes of the file as code page 437 into the buffer: how many, 0 at the end, -1 on
  // a read error.
  std::ptrdiff_t ReadBlock();
  std::ptrdiff_t ReadUtf8Block();
  bool Fill() { return begin_ < end_ || Refill(); }
  int Peek() { return Fill() ? static_cast<unsigned char>(buffer_[begin_]) : -1; }
  template <typename Take>
  Status ReadLineWith(Take take);
  const char* FindLineEnd(const char* start, const char* stop, bool line_feeds);

  static constexpr std::size_t ScanSlack = 64;  // room behind a block for the line-end search
  static constexpr std::size_t Utf8Carry = 3;   // the most of a character a block edge can cut off
  std::unique_ptr<VolumeFile> file_;
  std::size_t block_size_;
  TextMode mode_;
  std::vector<char> buffer_;  // at least block, carry and slack; what lies past the text is stale
  std::vector<char> raw_;     // UTF-8 as read, before it becomes code page 437
  std::size_t carried_ = 0;  // bytes of a character cut off at the end of the last raw block
  bool at_start_ = true;
  std::string spill_;  // a kept part that did not lie whole in the buffer
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  // The line ends among the 64 bytes from `ends_start_` as the last look found them, one bit a
  // byte; `ends_reach_stop_`: those bytes reached the end of the buffer's text. Only the SSE2
  // look uses them (the web page's build has none).
  [[maybe_unused]] const char* ends_start_ = nullptr;
  [[maybe_unused]] std::uint64_t ends_ = 0;
  [[maybe_unused]] bool ends_reach_stop_ = false;
};

}  // namespace magazin
