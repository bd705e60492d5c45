// DOS as the program sees it: program segment prefix, environment block, find-first, text files.
#include "platform/dos.h"

#include <algorithm>

#include "volume/path_parts.h"

namespace magazin {

namespace {

constexpr std::size_t EnvironmentLimit = 32000;

// A file whose first bytes are kept as they are read, at the end of `bytes`, and counted in the
// record at `index` of `kept`.
template <typename Kept>
class KeepingFile final : public VolumeFile {
 public:
  KeepingFile(std::unique_ptr<VolumeFile> file, std::string& bytes, std::vector<Kept>& kept, std::size_t index,
              std::size_t limit)
      : file_(std::move(file)), bytes_(bytes), kept_(kept), index_(index), limit_(limit) {}
  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    const std::ptrdiff_t got = file_->Read(buffer, size);
    if (!keeping_) return got;
    Kept& kept = kept_[index_];
    if (got > 0) {
      const std::size_t taken = std::min(static_cast<std::size_t>(got), limit_ - kept.size);
      bytes_.append(buffer, taken);
      kept.size += taken;
      keeping_ = kept.size < limit_;
    } else {
      // At the end the bytes are all there; after a failed read what follows is not known.
      kept.whole = got == 0;
      keeping_ = false;
    }
    return got;
  }
  std::optional<std::int64_t> ModifiedSeconds() const override { return file_->ModifiedSeconds(); }

 private:
  std::unique_ptr<VolumeFile> file_;
  std::string& bytes_;
  std::vector<Kept>& kept_;
  std::size_t index_;
  std::size_t limit_;
  bool keeping_ = true;
};

}  // namespace

std::vector<std::uint8_t> BuildEnvironmentBlock(const std::vector<std::string>& variables,
                                                std::string_view program_path) {
  std::vector<std::uint8_t> block;
  for (const std::string& variable : variables) {
    // An empty string would end the list early; a string without "=" is no variable.
    if (variable.empty() || variable.find('=') == std::string::npos) continue;
    if (block.size() + variable.size() + 1 + 4 + program_path.size() + 1 > EnvironmentLimit) break;
    block.insert(block.end(), variable.begin(), variable.end());
    block.push_back(0);
  }
  block.push_back(0);  // the empty string that ends the list
  block.push_back(1);  // string count, a word
  block.push_back(0);
  block.insert(block.end(), program_path.begin(), program_path.end());
  block.push_back(0);
  return block;
}

std::string DosProgramPath(std::string_view argv0, std::string_view host_directory) {
  std::string full;
  if (!argv0.empty() && argv0.front() == '/') {
    full = argv0;
  } else if (argv0.find('/') != std::string_view::npos) {
    full = std::string(host_directory) + "/" + std::string(argv0);
  } else {
    // Found through PATH: only the name matters.
    full.assign(1, '/').append(argv0);
  }
  // Make the path canonical by its text alone, as DOS shows it: no ".", no "..", no links.
  const VolumePath parts = FoldedPath(full, "/");
  std::string path = "C:";
  for (const std::string& part : parts) path += "\\" + part;
  if (parts.empty()) path += "\\";
  std::transform(path.begin(), path.end(), path.begin(), UpperAscii);
  return path;
}

Dos::Dos(std::shared_ptr<Volume> volume, std::vector<std::uint8_t> environment_block)
    : volume_(std::move(volume)), environment_(std::move(environment_block)), names_(*volume_) {}

std::uint8_t Dos::ReadPspByte(std::uint32_t address) {
  const std::uint32_t psp_start = PspSegment * 16u;
  if (address == psp_start + PspEnvironmentOffset) return EnvironmentSegment & 0xFF;
  if (address == psp_start + PspEnvironmentOffset + 1) return EnvironmentSegment >> 8;
  if (address == psp_start) return 0xCD;  // the PSP begins with INT 20h
  if (address == psp_start + 1) return 0x20;
  return 0;
}

std::uint16_t Dos::ReadMemoryWord(std::uint16_t segment, std::uint16_t offset) const {
  return static_cast<std::uint16_t>(ReadMemory(segment, offset) |
                                    ReadMemory(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

bool Dos::FindFirst(std::string_view name) const { return names_.Names(name); }

std::optional<std::int64_t> Dos::FileTime(std::string_view name) const {
  std::unique_ptr<VolumeFile> file = OpenBytes(name);
  return file ? file->ModifiedSeconds() : std::nullopt;
}

std::unique_ptr<VolumeFile> Dos::OpenBytes(std::string_view name) const {
  std::optional<VolumePath> path = HasWildcards(name) ? std::nullopt : names_.Resolve(name);
  if (!path) return nullptr;
  int error = 0;
  return volume_->Open(*path, error);
}

int Dos::OpenText(std::string_view name) {
  CloseAll();
  // Opening takes a name as it stands: wildcards name no file.
  std::optional<VolumePath> path = HasWildcards(name) ? std::nullopt : names_.Resolve(name);
  if (!path) return FileNotFound;
  int error = FileNotFound;
  std::unique_ptr<VolumeFile> file = volume_->Open(*path, error);
  if (file == nullptr) return error == PermissionDenied ? PermissionDenied : FileNotFound;
  if (opened_.size() < OpenedKept && std::find(opened_.begin(), opened_.end(), *path) == opened_.end()) {
    // Its first bytes are kept from this first read, at the end of those kept so far, as no other
    // file is open. What a later read of it would give is not kept: where this one gives too
    // little, the hints read it again.
    if (opened_.empty()) {
      // An issue's start-up alone opens a few files, a read through it one a contents line.
      opened_.reserve(16);
      first_bytes_.reserve(16);
    }
    opened_.push_back(*path);
    first_bytes_.push_back(FirstBytesRead{kept_bytes_.size(), 0, false});
    file = std::make_unique<KeepingFile<FirstBytesRead>>(std::move(file), kept_bytes_, first_bytes_,
                                                         first_bytes_.size() - 1, FirstBytesKept);
  }
  file_ = std::make_unique<TextFile>(std::move(file), text_block_size_, text_mode_);
  return 0;
}

std::string_view Dos::FirstBytes(const VolumePath& path, std::size_t limit, std::string& read_again) const {
  const auto known = std::find(opened_.begin(), opened_.end(), path);
  if (known != opened_.end()) {
    const FirstBytesRead& kept = first_bytes_[static_cast<std::size_t>(known - opened_.begin())];
    if (kept.Enough(limit)) return std::string_view(kept_bytes_).substr(kept.start, std::min(kept.size, limit));
  }
  read_again = ReadFirstBytes(*volume_, path, limit);
  return read_again;
}

bool Dos::AtEnd() { return file_ == nullptr || file_->AtEnd(); }

TextFile::Status Dos::ReadLine(std::string& line, std::size_t keep) {
  line.clear();
  if (file_ == nullptr) return TextFile::Status::PastEnd;
  return file_->ReadLine(line, keep);
}

std::size_t Dos::ReadLines(std::size_t keep, std::size_t most, const std::function<void(std::string_view)>& take,
                          TextFile::Status& status) {
  status = TextFile::Status::Ok;
  return file_ == nullptr ? 0 : file_->ReadLines(keep, most, take, status);
}

TextFile::Status Dos::ReadLine(LineSink& sink) {
  if (file_ == nullptr) return TextFile::Status::PastEnd;
  return file_->ReadLine(sink);
}

}  // namespace magazin
