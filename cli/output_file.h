// The one way a run's output is written: whole or not at all, and "-" as standard output.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace magazin {

// An output as it is written: opened before its first byte, written piece by piece, and put in
// place only when committed.
//
// A regular file, wherever it is (/dev/shm included), or a name with no file yet, gets a new
// file beside it that has no name until it is whole (where the system cannot make such a file, a
// hidden one that a catchable ending signal removes), then takes the old one's place by rename: the target holds either its old bytes or all of the new
// ones, and a killed run leaves nothing. A link as the target is written through: the file it
// leads to is replaced. The old file's permissions are kept, and its owner and group where the
// user may give them. An existing file the user may not write is refused as the shell refuses it
// ("keine Berechtigung"), one with further names (hard links) is refused too, since a new file
// in its place would part it from them, and so is a block device. Standard output ("-"), a
// descriptor of the run's named as /dev/stdout, /dev/fd/N or /proc/self/fd/N, a character device,
// a FIFO and a socket take the output in place, at the commit, from a nameless file kept
// meanwhile. While an output is open, a write over the file size limit fails (EFBIG) instead of
// ending the run. An output dropped uncommitted, or one whose step fails, leaves nothing, and the
// old file stays as it was.
class OutputFile {
 public:
  // Opens the output `option` (--dump, --text, --screenshot, --export-html, --export-text)
  // asks for at `path`; nothing when it cannot be, with `failure` the German message (without
  // the program's name) naming the output and the reason.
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
  OutputFile(std::string_view option, const std::string& path);
  void Flush();
  std::string Failure(int error_number) const;
  int CommitInPlace();
  int CommitReplace();
  // Gives the new file the name `temporary_` beside the destination; the errno, or 0.
  int NameBeside();

  std::string option_, path_;
  Kind kind_ = Kind::Replace;
  std::string destination_;  // the file replaced, where a link leads
  bool exists_ = false;      // the file replaced was there
  mode_t mode_ = 0;          // the new file's permissions
  uid_t owner_ = 0;          // the old file's owner and group
  gid_t group_ = 0;
  int descriptor_ = 1;       // where an output to a descriptor goes: standard output, or the one named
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
