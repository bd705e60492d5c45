// DOS as the program sees it: program segment prefix, environment block, find-first, text files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/text_file.h"
#include "volume/volume.h"

namespace magazin {

// The environment block DOS gives a program: "NAME=value" strings, each ended by a zero byte,
// an empty string, the string count 1 as a word, then the program's path and a zero byte.
// Variables that would push the path past 32,000 bytes are left out, so the path is always
// where a search of the first 32 KiB finds it.
std::vector<std::uint8_t> BuildEnvironmentBlock(const std::vector<std::string>& variables,
                                                std::string_view program_path);

// The program's path as DOS gives it: drive C:, backslashes, upper case, from the name the
// program was started by (argv[0]) and the current host directory; links are not followed, so
// a link named HEFT12 gives C:\...\HEFT12.
std::string DosProgramPath(std::string_view argv0, std::string_view host_directory);

class Dos {
 public:
  static constexpr std::uint16_t EnvironmentSegment = 0x0080;
  static constexpr std::uint16_t PspSegment = 0x0900;
  static constexpr std::uint16_t PspEnvironmentOffset = 0x2C;

  // Error numbers that reach the program's run-time error report.
  static constexpr int FileNotFound = 53;
  static constexpr int PermissionDenied = 70;
  static constexpr int DeviceIoError = 57;

  // `volume` is drive C:, its root the current directory.
  Dos(std::shared_ptr<Volume> volume, std::vector<std::uint8_t> environment_block);
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // INT 21h function 62h.
  std::uint16_t GetPspSegment() const { return PspSegment; }
  // Conventional memory as far as the program looks into it: the PSP and the environment block.
  std::uint8_t ReadMemory(std::uint16_t segment, std::uint16_t offset) const {
    const std::uint32_t address = static_cast<std::uint32_t>(segment) * 16 + offset;
    const std::uint32_t environment_start = EnvironmentSegment * 16u;
    if (address >= environment_start && address - environment_start < environment_.size()) {
      return environment_[address - environment_start];
    }
    return ReadPspByte(address);
  }
  std::uint16_t ReadMemoryWord(std::uint16_t segment, std::uint16_t offset) const;

  // INT 21h function 4Eh with attribute 0: ordinary and read-only files only.
  bool FindFirst(std::string_view name) const;
  // The time of the file find-first finds, as its DTA gives it: when it was last changed, in
  // seconds since 1970; nothing when it is not there or its volume does not tell.
  std::optional<std::int64_t> FileTime(std::string_view name) const;
  // The file of that name opened for reading its bytes as they are, beside the program's text
  // files (and not counted among the files it opened); nothing when there is none.
  std::unique_ptr<VolumeFile> OpenBytes(std::string_view name) const;

  // Opens a text file for reading: 0, or the error number. Whatever the name has turned into by
  // the time it is opened, the open does not wait, and no terminal becomes the controlling one.
  int OpenText(std::string_view name);
  // The files opened so far, each once, in the order first opened (at most OpenedKept): what
  // the reader looks at afterwards to say why an issue did not read as it should.
  static constexpr std::size_t OpenedKept = 256;
  const std::vector<VolumePath>& Opened() const { return opened_; }
  // The first `limit` bytes of a file opened as text (fewer where it is shorter), as it read
  // them: the first FirstBytesKept of them are kept as the file is first read, and only where
  // more are asked for, or that read gave less, is the file opened and read again.
  static constexpr std::size_t FirstBytesKept = 4096;
  // The bytes are a view of those kept, or, read again, of `read_again`.
  std::string_view FirstBytes(const VolumePath& path, std::size_t limit, std::string& read_again) const;
  bool TextOpen() const { return file_ != nullptr; }
  bool AtEnd();
  // Whether a read of the open file has failed.
  bool ReadFailed() const { return file_ != nullptr && file_->Failed(); }
  TextFile::Status ReadLine(std::string& line, std::size_t keep);
  TextFile::Status ReadLine(LineSink& sink);
  // Lines until the end or `most` of them (see TextFile::ReadLines); none without an open file.
  std::size_t ReadLines(std::size_t keep, std::size_t most, const std::function<void(std::string_view)>& take,
                        TextFile::Status& status);
  // Skips the blank lines ahead, as far as the file's buffer holds them (see TextFile).
  void SkipBlankLines() {
    if (file_ != nullptr) file_->SkipBlankLines();
  }
  void CloseAll() { file_.reset(); }
  // The block text files are read in from the next open on: TextFile::DefaultBlockSize unless a
  // fuzzer or a test sets it smaller.
  void SetTextBlockSize(std::size_t bytes) { text_block_size_ = bytes; }
  // How text files are read from the next open on: whether a line feed alone ends a line, and
  // whether the files are UTF-8 (see TextMode).
  void SetLineFeedEnds(bool line_feed_ends) { text_mode_.line_feed_ends = line_feed_ends; }
  void SetUtf8(bool utf8) { text_mode_.utf8 = utf8; }

  Volume& Drive() const { return *volume_; }

 private:
  // A byte of conventional memory outside the environment block: the PSP's, or 0.
  static std::uint8_t ReadPspByte(std::uint32_t address);

  std::shared_ptr<Volume> volume_;
  std::vector<std::uint8_t> environment_;
  // Every directory's listing and index, kept from the first name looked up in it: the hundred
  // names of a start-up cost one listing of the issue directory.
  mutable DosNames names_;
  // The first bytes of a file as it was read: all of them (`whole`), or at least FirstBytesKept;
  // where they stand in `kept_bytes_`.
  struct FirstBytesRead {
    std::size_t start = 0, size = 0;
    bool whole = false;
    bool Enough(std::size_t limit) const { return whole || size >= limit; }
  };
  std::unique_ptr<TextFile> file_;
  std::vector<VolumePath> opened_;
  std::vector<FirstBytesRead> first_bytes_;  // one for each of opened_
  // The first bytes of every file opened, one after another: only one file is open at a time.
  std::string kept_bytes_;
  std::size_t text_block_size_ = TextFile::DefaultBlockSize;
  TextMode text_mode_;
};

}  // namespace magazin
