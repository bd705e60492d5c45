// Helpers for the tests of the archive and image readers: the tools that make their inputs, what a
// reader gave back, and a volume's tree listed and its files read back in pieces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "test_tools.h"
#include "volume/byte_source.h"
#include "volume/memory_tree.h"
#include "volume/volume.h"

namespace magazin::testing {

// The small sample issue the archives and images are made of.
inline const std::string Klein = MAGAZIN_FIXTURES "/klein";

// Runs a command of the test's own in `directory`, with nothing to read and its output dropped;
// true when it succeeded.
inline bool ShellIn(const std::filesystem::path& directory, const std::string& command) {
  return std::system(("cd '" + directory.string() + "' && (" + command + ") </dev/null >/dev/null 2>&1").c_str()) == 0;
}

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The sample issue's files, copied into `target` (made if need be).
inline void CopyIssue(const std::filesystem::path& target) {
  std::filesystem::create_directories(target);
  for (const auto& entry : std::filesystem::directory_iterator(Klein)) {
    std::filesystem::copy_file(entry.path(), target / entry.path().filename());
  }
}

// A suite's archives, made once for all its tests by a tool (Suite::Tool) from the sample issue
// copied into heft/ and what Suite::Make adds; where the tool is missing, as test_tools.h says.
template <typename Suite>
class ArchivesMadeOnce : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!FindTool(Suite::Tool)) return;
    work_ = new TempDirectory();
    CopyIssue(Source());
    Suite::Make(*work_);
  }
  static void TearDownTestSuite() {
    delete work_;
    work_ = nullptr;
  }
  void SetUp() override {
    if (work_ == nullptr) LacksTools({Suite::Tool});
  }

  static std::filesystem::path Source() { return work_->Path() / "heft"; }
  // A file of the work directory, such as an archive made there.
  static std::string WorkFile(const std::string& name) { return FileBytes(work_->Path() / name); }
  // A file as it was packed.
  static std::string Original(const std::string& name) { return FileBytes(Source() / name); }

  static inline TempDirectory* work_ = nullptr;
};

// A source that counts the bytes read from it.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::shared_ptr<ByteSource> inner) : inner_(std::move(inner)) {}
  std::uint64_t Size() const override { return inner_->Size(); }
  std::ptrdiff_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    const std::ptrdiff_t got = inner_->ReadAt(offset, buffer, size);
    if (got > 0) read += static_cast<std::uint64_t>(got);
    return got;
  }
  std::uint64_t read = 0;

 private:
  std::shared_ptr<ByteSource> inner_;
};

// What a reader gives: nothing when the bytes are not its format, a tree, or a message.
using ReadResult = std::optional<std::variant<std::unique_ptr<MemoryTree>, std::string>>;

inline std::string MessageOf(const ReadResult& read) {
  if (!read) return "(nullopt)";
  if (const auto* message = std::get_if<std::string>(&*read)) return *message;
  return "(tree)";
}

inline MemoryTree* TreeOf(const ReadResult& read) {
  if (!read || !std::holds_alternative<std::unique_ptr<MemoryTree>>(*read)) return nullptr;
  return std::get<std::unique_ptr<MemoryTree>>(*read).get();
}

// "SUB/X.TXT" as the path {"SUB", "X.TXT"}.
inline VolumePath PathOf(std::string_view name) {
  VolumePath path;
  for (std::size_t start = 0, end; start <= name.size(); start = end + 1) {
    end = std::min(name.find('/', start), name.size());
    path.emplace_back(name.substr(start, end - start));
  }
  return path;
}

// How an entry is shown: a directory ends in "/", what is neither file nor directory in "@".
inline std::string Shown(const VolumeEntry& entry) {
  return entry.name + (entry.kind == EntryKind::Directory ? "/" : entry.kind == EntryKind::Other ? "@" : "");
}

// One directory's entries, each followed by a blank; "(none)" when it cannot be listed.
inline std::string Names(Volume& volume, const VolumePath& directory = {}) {
  const std::vector<VolumeEntry>* entries = volume.List(directory);
  if (entries == nullptr) return "(none)";
  std::string text;
  for (const VolumeEntry& entry : *entries) text += Shown(entry) + " ";
  return text;
}

namespace detail {

inline void ListInto(Volume& volume, const VolumePath& directory, const std::string& prefix, std::string& text) {
  const std::vector<VolumeEntry>* entries = volume.List(directory);
  if (entries == nullptr) return;
  for (const VolumeEntry& entry : *entries) {
    text += prefix + Shown(entry) + "\n";
    if (entry.kind != EntryKind::Directory) continue;
    VolumePath path = directory;
    path.push_back(entry.name);
    ListInto(volume, path, prefix + entry.name + "/", text);
  }
}

}  // namespace detail

// Every entry of the whole tree, one a line, directories before what they hold: "DIR/",
// "DIR/FILE", "DIR/LINK@".
inline std::string Listing(Volume& volume) {
  std::string text;
  detail::ListInto(volume, {}, "", text);
  return text;
}

// A file's bytes, read in pieces of `piece` bytes (by default a size that ends reads anywhere);
// "(error N)" when it does not open, "(read -1)" appended when a read fails, "(no end)" when it
// gives far more than any test's file holds.
inline std::string ReadAll(Volume& volume, const VolumePath& path, std::size_t piece = 7) {
  constexpr std::size_t MostBytes = 64 << 20;
  int error = 0;
  std::unique_ptr<VolumeFile> file = volume.Open(path, error);
  if (!file) return "(error " + std::to_string(error) + ")";
  std::string text;
  std::vector<char> buffer(piece);
  while (text.size() <= MostBytes) {
    const std::ptrdiff_t got = file->Read(buffer.data(), buffer.size());
    if (got < 0) return text + "(read -1)";
    if (got == 0) return text;
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return text + "(no end)";
}

// The file read whole in each of the pieces is `expected`, byte for byte. A failure names the
// piece and where the bytes part, not the bytes, which may be megabytes.
inline ::testing::AssertionResult ReadsBack(Volume& volume, const VolumePath& path, const std::string& expected,
                                            std::initializer_list<std::size_t> pieces) {
  for (std::size_t piece : pieces) {
    const std::string got = ReadAll(volume, path, piece);
    if (got == expected) continue;
    const std::size_t same = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), expected.size())),
                      expected.begin())
            .first -
        got.begin());
    return ::testing::AssertionFailure() << "in pieces of " << piece << ": " << got.size() << " bytes for "
                                         << expected.size() << ", the same up to byte " << same << " (ending \""
                                         << got.substr(got.size() - std::min<std::size_t>(got.size(), 20)) << "\")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace magazin::testing
