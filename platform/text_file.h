// A DOS text file opened for reading, read line by line in large blocks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace magazin {

// A line ends at a carriage return, and a line feed right after it belongs to that end; a line
// feed anywhere else is an ordinary byte. A Ctrl-Z ends the text (and the line it stands in).
// A last line without a line end counts.
class TextFile {
 public:
  enum class Status { Ok, PastEnd, ReadError };

  // Takes an open descriptor of a regular file and closes it when done.
  explicit TextFile(int fd);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The end of the text: no byte left, or the next byte is a Ctrl-Z.
  bool AtEnd();
  // Reads the next line whole and keeps its first `keep` bytes in `line`.
  Status ReadLine(std::string& line, std::size_t keep);
  bool Failed() const { return failed_; }

 private:
  bool Fill();  // false at the end of the file or on a read error
  int Peek();   // the next byte, or -1

  static constexpr std::size_t BlockSize = 64 * 1024;
  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

}  // namespace magazin
