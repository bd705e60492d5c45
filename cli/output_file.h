// The one way a run's output is written: whole or not at all, and "-" as standard output.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace magazin {

// An output as it is written: opened before its first byte, written piece by piece, and put in
// place only when committed. Until then nothing of it shows: a file's new bytes go to a new
// file beside it, which has no name until it is whole where the system allows that, and is then
// renamed over it, so that the target holds either its old bytes or all of the new ones. Standard
// output ("-"), a device or FIFO, and a file reached through /dev or /proc (/dev/stdout) take the
// output in place, at the commit, from a nameless file kept meanwhile. A link as the target is
// written through: the file it leads to is replaced. An output dropped uncommitted, or one whose
// step fails, leaves nothing, and the old file stays as it was.
class OutputFile {
 public:
  // Opens the output `option` (--dump, --text, --screenshot, --export-html, --export-text)
  // asks for at `path`; nothing when it cannot be, with `failure` the German message (without
  // the program's name) naming the output and the system's reason.
  static std::unique_ptr<OutputFile> Open(std::string_view option, const std::string& path, std::string& failure) {
    return Open(option, path, failure, false);
  }
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The next bytes. A failure is kept for the commit to tell.
  void Write(std::string_view bytes);
  // Puts the output in place: an empty text on success, else the German message as Open's.
  std::string Commit();

 private:
  friend std::string WriteOutputFile(std::string_view option, const std::string& path, std::string_view bytes);
  // `in_memory`: the bytes written in place are kept in memory, not in a file, until the commit.
  static std::unique_ptr<OutputFile> Open(std::string_view option, const std::string& path, std::string& failure,
                                          bool in_memory);
  enum class Kind { Standard, InPlace, Replace };
  OutputFile(std::string_view option, const std::string& path) : option_(option), path_(path) {}
  void Flush();
  std::string Failure(int error_number) const;
  int CommitInPlace();
  int CommitReplace();

  std::string option_, path_;
  Kind kind_ = Kind::Replace;
  std::string destination_;  // the file replaced, where a link leads
  bool exists_ = false;      // the file replaced was there
  mode_t mode_ = 0;          // the new file's permissions
  int fd_ = -1;              // the new file, or the one kept until the commit
  std::string temporary_;    // its name, where it has one
  std::string buffer_;       // bytes not yet written to it; all of them where there is no file
  bool in_memory_ = false;
  int error_ = 0;            // the errno of the first failed write
  bool committed_ = false;
};

// Writes `bytes` whole as the output `option` asked for at `path`. Gives an empty text on
// success, else the German message as OutputFile's.
std::string WriteOutputFile(std::string_view option, const std::string& path, std::string_view bytes);

}  // namespace magazin
