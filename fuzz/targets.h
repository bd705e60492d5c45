// The fuzz targets' bodies, shared by the fuzzers and by the test that replays their corpora.
// Each takes the fuzzer's bytes and gives back what went wrong, or nothing.
//
// Header only: the fuzzers are built apart from the tests, and both take these as they are.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "program/app/main_sequence.h"
#include "program/core/program_state.h"
#include "host/headless/events.h"
#include "host/headless/headless_host.h"
#include "session/rom_font.h"
#include "session/screen_text.h"
#include "session/session.h"
#include "platform/dos_names.h"
#include "platform/machine.h"
#include "platform/runtime_files.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "volume/formats/archive_reader.h"
#include "volume/formats/arj_reader.h"
#include "volume/directory_volume.h"
#include "volume/formats/fat_image.h"
#include "volume/formats/lha_reader.h"
#include "volume/memory_tree.h"
#include "volume/formats/zip_reader.h"

namespace magazin::fuzz {

namespace detail {

// The reading rules written out plainly, whole lines and all: the model the reader must agree with.
inline std::vector<std::string> ModelLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));  // Ctrl-Z ends the text
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\r', at);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(at));
      break;
    }
    lines.emplace_back(bytes.substr(at, end - at));
    at = end + 1;
    if (at < bytes.size() && bytes[at] == '\n') ++at;
  }
  return lines;
}

inline std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Where the issue directory goes: in memory where the system has such a folder, so that writing
// an input's files and listing them costs no disk; else the temporary folder.
inline std::filesystem::path ScratchFolder() {
  std::error_code ignored;
  if (std::filesystem::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// One issue directory for the whole fuzzing process, emptied before each input.
class IssueDirectory {
 public:
  IssueDirectory() {
    std::string pattern = (ScratchFolder() / "magazin-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~IssueDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  IssueDirectory(const IssueDirectory&) = delete;
  IssueDirectory& operator=(const IssueDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Clear() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

inline const RomFont& SharedRomFont() {
  static const RomFont font = MakeRomFont();
  return font;
}

inline const std::vector<std::uint8_t>& SharedEnvironment() {
  static const std::vector<std::uint8_t> environment = BuildEnvironmentBlock({"PATH=C:\\DOS"}, "C:\\MAGAZIN.EXE");
  return environment;
}

inline MachineConfig ConfigFor(const std::filesystem::path& issue, bool mouse) {
  MachineConfig config;
  config.volume = std::make_shared<DirectoryVolume>(issue.string());
  config.environment = SharedEnvironment();
  config.mouse_installed = mouse;
  config.rom_font = SharedRomFont();
  return config;
}

// Each read of a block is a call into the system: a few dozen of them are enough for one input.
inline std::size_t FewBlocks(std::size_t block, std::size_t size) { return std::max(block, size / 32); }

// The block the machine's text files are read in, from the input's size: a few bytes to a few
// hundred (more for a long input), so that the lines of a short input already part at block
// edges, at varying places.
inline std::size_t SmallBlockFor(std::size_t size) { return FewBlocks(1 + size % 251, size); }

// Ends the run at the first wait for input: the start-up is done by then.
class StopAtFirstPoll final : public InputHost {
 public:
  void Poll(Machine&, PollKind) override { throw ProgramEnd{ExitLeft}; }
};

// Gathers a line's pieces, checking that none holds a line end or a Ctrl-Z.
class GatheredLine final : public LineSink {
 public:
  void Take(std::string_view piece) override {
    if (piece.empty() || piece.find_first_of("\r\x1a") != std::string_view::npos) bad_piece = true;
    text.append(piece);
  }
  std::string text;
  bool bad_piece = false;
};

// The entry table as the rules make it from the contents file's lines, and how start-up ends.
struct ModelStartUp {
  int status = -1;
  std::string transcript;
  std::string issue_title;
  std::vector<std::string> files, titles;  // slots 1 on
  int entry_count = 0;
};

// `found` tells whether find-first finds a name in the issue.
inline ModelStartUp ModelContents(std::string_view bytes, const std::function<bool(const std::string&)>& found) {
  constexpr std::size_t IssueTitleRoom = 1024;
  ModelStartUp model;
  std::vector<std::string> lines = ModelLines(bytes);
  std::size_t next = 0;
  auto next_non_blank = [&]() -> std::optional<std::string> {
    while (next < lines.size()) {
      const std::string& line = lines[next++];
      if (!TrimBlanks(line).empty()) return line;
    }
    return std::nullopt;
  };
  auto past_end = [&](int code_position) {
    model.status = ExitRunTimeError;
    model.transcript = "Error 62 at pgm-ctr: " + std::to_string(code_position) + "\r\n";
  };
  std::optional<std::string> title = next_non_blank();
  if (!title) {
    past_end(1210);
    return model;
  }
  std::string_view kept = *title;
  kept.remove_prefix(kept.find_first_not_of(' '));
  model.issue_title = std::string(TrimBlanks(kept.substr(0, IssueTitleRoom)));
  std::optional<std::string> first = next_non_blank();
  if (!first) {
    past_end(1240);
    return model;
  }
  std::string line = *first;
  for (int slot = 1;; ++slot) {
    std::string_view trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed == "-") {
      model.files.emplace_back();
      model.titles.emplace_back("-");
    } else {
      std::size_t blank = trimmed.find(' ');
      if (blank == std::string_view::npos) {
        model.status = ExitIssueError;
        model.transcript = "Fehler in MAGAZIN.INI...\r\n";
        return model;
      }
      std::string file(trimmed.substr(0, blank));
      std::string_view entry_title = trimmed.substr(blank + 1);
      entry_title.remove_prefix(std::min(entry_title.find_first_not_of(' '), entry_title.size()));
      model.files.push_back(found(file) ? file : std::string());
      model.titles.push_back((std::string(entry_title) + std::string(EntryTitleLength, ' ')).substr(0, EntryTitleLength));
      model.entry_count = slot;
    }
    if (slot == EntrySlots || next == lines.size()) break;
    line = lines[next++];
  }
  return model;
}

// Parts a headless input: the event list, then files, each after a line "=====NAME".
struct HeadlessInput {
  std::string events;
  std::vector<std::pair<std::string, std::string>> files;
};

inline bool UsableName(std::string_view name) {
  return !name.empty() && name.size() <= 12 && name.front() != '.' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '.' || c == '-';
         });
}

inline HeadlessInput SplitHeadlessInput(std::string_view bytes) {
  constexpr std::string_view Mark = "\n=====";
  constexpr std::size_t MostFiles = 8;
  constexpr std::size_t MostEventBytes = 2000;
  HeadlessInput input;
  std::size_t mark = bytes.find(Mark);
  input.events = std::string(bytes.substr(0, std::min({mark, bytes.size(), MostEventBytes})));
  while (mark != std::string_view::npos && input.files.size() < MostFiles) {
    std::size_t start = mark + Mark.size();
    mark = bytes.find(Mark, start);
    std::string_view part = bytes.substr(start, mark == std::string_view::npos ? std::string_view::npos : mark - start);
    std::size_t name_end = part.find('\n');
    if (name_end == std::string_view::npos) continue;
    std::string_view name = part.substr(0, name_end);
    if (UsableName(name)) input.files.emplace_back(name, part.substr(name_end + 1));
  }
  return input;
}

// What any one file of an archive or image gives is capped, as the program reads at most its
// lines: a few bytes of codes that take no bits can stand for gigabytes, and a cluster chain that
// loops must fail well before this.
inline constexpr std::size_t MaxReadPerFile = 256 << 10;

// How a listed file may fail to open: never, or as a bad read (libarchive meets some damage only
// when it gets to the entry).
enum class OpenFailure { Never, AsBadRead };

inline std::string ShownPath(const VolumePath& path) {
  std::string shown = "/";
  for (const std::string& part : path) shown += part + "/";
  if (!path.empty()) shown.pop_back();
  return shown;
}

// Reads an open file to its end or the cap, in blocks of changing size from 1 byte to 4 KiB, so
// that reads end inside matches and clusters as well as on their edges.
inline std::string ReadListedFile(VolumeFile& file) {
  char buffer[4096];
  std::size_t total = 0;
  for (std::size_t block = 1; total < MaxReadPerFile; block = block * 3 % sizeof buffer + 1) {
    const std::ptrdiff_t got = file.Read(buffer, block);
    if (got < -1 || got > static_cast<std::ptrdiff_t>(block)) return "a read gives more than asked";
    if (got == -1) return file.Read(buffer, sizeof buffer) == -1 ? "" : "the file reads on after a failed read";
    if (got == 0) return {};
    total += static_cast<std::size_t>(got);
  }
  return {};
}

// Lists `directory` and all below it and reads every file: each name stays inside its directory,
// each listed directory lists, each file opens (or fails as `open_failure` allows) and reads, and
// what is no file does not open.
inline std::string WalkTree(MemoryTree& tree, const VolumePath& directory, OpenFailure open_failure) {
  const std::vector<VolumeEntry>* entries = tree.List(directory);
  if (entries == nullptr) return ShownPath(directory) + ": a listed directory cannot be listed";
  for (const VolumeEntry& entry : *entries) {
    if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
        entry.name.find_first_of("/\\") != std::string::npos) {
      return ShownPath(directory) + ": a listed name leads out of its directory";
    }
    VolumePath path = directory;
    path.push_back(entry.name);
    int error = 0;
    std::unique_ptr<VolumeFile> file = tree.Open(path, error);
    if (entry.kind == EntryKind::Directory) {
      if (file) return ShownPath(path) + ": a directory opens as a file";
      if (std::string failure = WalkTree(tree, path, open_failure); !failure.empty()) return failure;
    } else if (entry.kind == EntryKind::File) {
      if (!file) {
        if (open_failure == OpenFailure::AsBadRead && error == volume_error::ReadFailed) continue;
        return ShownPath(path) + ": a listed file does not open (error " + std::to_string(error) + ")";
      }
      if (std::string failure = ReadListedFile(*file); !failure.empty()) return ShownPath(path) + ": " + failure;
    } else if (file) {
      return ShownPath(path) + ": what is no file opens";
    }
  }
  return {};
}

using ReaderResult = std::optional<std::variant<std::unique_ptr<MemoryTree>, std::string>>;

// What a reader made of the bytes: no bid; a message that names the input, starting with one of
// `openings`; or a tree, walked whole.
inline std::string CheckRead(const ReaderResult& read, std::initializer_list<std::string_view> openings,
                             OpenFailure open_failure) {
  if (!read) return {};
  if (const auto* message = std::get_if<std::string>(&*read)) {
    for (std::string_view opening : openings) {
      if (message->starts_with(opening)) return {};
    }
    return "a message does not name the input: " + *message;
  }
  return WalkTree(*std::get<std::unique_ptr<MemoryTree>>(*read), {}, open_failure);
}

inline std::shared_ptr<ByteSource> SourceOf(const std::uint8_t* data, std::size_t size) {
  return MemorySource(std::vector<char>(data, data + size));
}

inline void PutLe(std::vector<char>& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

inline void PutArjHeader(std::vector<char>& archive, unsigned method, unsigned type, std::uint32_t packed_size,
                         std::uint32_t original_size, std::uint32_t crc, const char* name) {
  std::vector<char> basic;
  for (unsigned byte : {30u, 11u, 1u, 0u, 0u, method, type, 0u}) basic.push_back(static_cast<char>(byte));
  PutLe(basic, 0, 4);  // date and time
  PutLe(basic, packed_size, 4);
  PutLe(basic, original_size, 4);
  PutLe(basic, crc, 4);
  PutLe(basic, 0, 6);  // filespec position, access mode, host data
  for (const char* c = name; *c != 0; ++c) basic.push_back(*c);
  basic.push_back(0);
  basic.push_back(0);  // no comment
  archive.push_back('\x60');
  archive.push_back('\xEA');
  PutLe(archive, static_cast<std::uint32_t>(basic.size()), 2);
  archive.insert(archive.end(), basic.begin(), basic.end());
  PutLe(archive, Crc32(0, basic.data(), basic.size()), 4);
  PutLe(archive, 0, 2);  // no extended header
}

// An ARJ archive of one file around the bytes as its packed data, so that the decoders are fuzzed
// past the headers' CRCs. The first byte chooses the method, the next three the unpacked size,
// the next four its CRC; empty for fewer than 8 bytes.
inline std::vector<char> ArjArchiveAround(const std::uint8_t* data, std::size_t size) {
  std::vector<char> archive;
  if (size < 8) return archive;
  const auto le = [data](int at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | data[at + i];
    return value;
  };
  const std::uint32_t original_size = le(1, 3);
  const std::uint32_t crc = le(4, 4);
  PutArjHeader(archive, 0, 2, 0, 0, 0, "FUZZ.ARJ");
  PutArjHeader(archive, data[0] % 5u, 0, static_cast<std::uint32_t>(size - 8), original_size, crc, "DATEI.TXT");
  archive.insert(archive.end(), data + 8, data + size);
  PutLe(archive, 0xEA60, 2);
  PutLe(archive, 0, 2);
  return archive;
}

}  // namespace detail

namespace detail {

// Reads `bytes` as a text file in blocks of `block` bytes, whole lines and lines kept in part,
// against the model.
inline std::string CheckLines(std::string_view bytes, std::size_t keep, std::size_t block) {
  const std::vector<std::string> model = ModelLines(bytes);
  for (bool whole : {true, false}) {
    TextFile file(MemoryFile(std::make_shared<const std::vector<char>>(bytes.begin(), bytes.end())), block);
    for (std::size_t i = 0; i < model.size(); ++i) {
      const std::string where = "line " + std::to_string(i + 1) + (whole ? " (whole)" : " (kept in part)");
      if (file.AtEnd()) return where + ": the text ended early";
      if (whole) {
        GatheredLine line;
        if (file.ReadLine(line) != TextFile::Status::Ok) return where + ": not read";
        if (line.bad_piece) return where + ": a piece was empty or held a line end or Ctrl-Z";
        if (line.text != model[i]) return where + ": differs from the model";
      } else {
        std::string line = "stale";
        if (file.ReadLine(line, keep) != TextFile::Status::Ok) return where + ": not read";
        if (line != model[i].substr(0, keep)) return where + ": kept part differs from the model";
      }
    }
    if (!file.AtEnd()) return "the text goes on after the model's last line";
    std::string line = "stale";
    if (file.ReadLine(line, keep) != TextFile::Status::PastEnd || !line.empty()) return "a read past the end did not fail";
    if (file.Failed()) return "a read failed";
  }
  // Blank lines passed over before each read: what is read is the model's lines, but for blank
  // ones (nothing but blanks) left out, each read line where the model has it.
  const auto blank = [](std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; };
  TextFile file(MemoryFile(std::make_shared<const std::vector<char>>(bytes.begin(), bytes.end())), block);
  std::size_t next = 0;  // the model's line the next read may be at the earliest
  for (;;) {
    file.SkipBlankLines();
    if (file.AtEnd()) break;
    std::string line = "stale";
    if (file.ReadLine(line, WholeLine) != TextFile::Status::Ok) return "a read after blank lines failed";
    while (next < model.size() && model[next] != line && blank(model[next])) ++next;
    if (next == model.size() || model[next] != line) {
      return "after blank lines passed over, line " + std::to_string(next + 1) + " differs from the model";
    }
    ++next;
  }
  while (next < model.size() && blank(model[next])) ++next;
  if (next != model.size()) return "blank lines passed over took line " + std::to_string(next + 1) + " with them";
  return {};
}

}  // namespace detail

// Bytes as a text file: the lines read, whole and kept in part, are the model's. The reader takes
// blocks of a few bytes, so that lines and their ends part at block edges all through the input:
// the bytes are read once as they are, and once behind a short first line that moves them
// against the edges. Then once more in the program's own blocks.
inline std::string TextLines(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // How much of each line is kept, the block size (up to past the 64 bytes the line-end search
  // looks at in one go) and how far the bytes are moved, all come from the input too.
  const std::size_t keep = size == 0 ? 0 : data[size - 1] % 100;
  const std::size_t block = size == 0 ? 1 : detail::FewBlocks(1 + data[0] % 160, size);
  const std::size_t shift = size < 2 ? 0 : data[1] % block;
  if (std::string failure = detail::CheckLines(bytes, keep, block); !failure.empty()) {
    return "in blocks of " + std::to_string(block) + ": " + failure;
  }
  std::string behind = std::string(shift, 'x') + "\r\n";
  behind.append(bytes);
  if (std::string failure = detail::CheckLines(behind, keep, block); !failure.empty()) {
    return "in blocks of " + std::to_string(block) + ", behind a line: " + failure;
  }
  if (std::string failure = detail::CheckLines(bytes, keep, TextFile::DefaultBlockSize); !failure.empty()) {
    return "in whole blocks: " + failure;
  }
  return {};
}

// Bytes as MAGAZIN.INI of an issue that also holds a few articles: the start-up ends, or fills
// the entry table, exactly as the rules read whole lines would.
inline std::string ContentsFile(const std::uint8_t* data, std::size_t size) {
  static const detail::IssueDirectory issue;
  static const bool articles_made = [] {
    issue.Write("A.TXT", "eins\r\n");
    issue.Write("b.txt", "zwei\r\n");
    std::filesystem::create_directory(issue.Path() / "SUB");
    issue.Write("SUB/C.TXT", "drei\r\n");
    std::filesystem::create_directory(issue.Path() / "D.TXT");
    return true;
  }();
  (void)articles_made;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  issue.Write("MAGAZIN.INI", bytes);

  try {
    Machine machine(detail::ConfigFor(issue.Path(), size % 2 == 0));
    machine.dos.SetTextBlockSize(detail::SmallBlockFor(size));
    detail::StopAtFirstPoll host;
    machine.SetHost(&host);
    Program program(machine);
    int status = -1;
    try {
      StartUp(program);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    const detail::ModelStartUp model = detail::ModelContents(bytes, [&machine](const std::string& name) {
      // The issue holds the same names for every input: each name is looked up once, by a
      // find-first of its own, and the answer kept.
      static std::unordered_map<std::string, bool> found;
      if (found.size() > 100000) found.clear();
      auto [at, fresh] = found.try_emplace(name, false);
      if (fresh) at->second = machine.dos.FindFirst(name);
      return at->second;
    });
    if (status != model.status) {
      return "ended with " + std::to_string(status) + ", the model with " + std::to_string(model.status);
    }
    if (machine.ConsoleTranscript() != model.transcript) return "printed " + machine.ConsoleTranscript();
    if (machine.dos.TextOpen()) return "a file was left open";
    if (status != -1) return {};
    if (program.IssueTitle != model.issue_title) return "the issue title differs from the model";
    if (program.EntryCount != model.entry_count) return "the entry count differs from the model";
    for (int slot = 1; slot <= EntrySlots; ++slot) {
      const std::size_t i = static_cast<std::size_t>(slot - 1);
      const std::string file = i < model.files.size() ? model.files[i] : std::string();
      const std::string title = i < model.titles.size() ? model.titles[i] : std::string();
      if (program.EntryFiles[i + 1] != file) return "slot " + std::to_string(slot) + ": the file differs from the model";
      if (program.EntryTitles[i + 1] != title) return "slot " + std::to_string(slot) + ": the title differs from the model";
    }
  } catch (const std::exception& failure) {
    return std::string("exception: ") + failure.what();
  }
  return {};
}

// Bytes as an event list and a few files of an issue: the whole program runs headless on them
// and ends by one of its own ends.
inline std::string HeadlessRun(const std::uint8_t* data, std::size_t size) {
  static const detail::IssueDirectory issue;
  const detail::HeadlessInput input = detail::SplitHeadlessInput(std::string_view(reinterpret_cast<const char*>(data), size));
  auto events = ParseEvents(input.events);
  if (!std::holds_alternative<std::vector<InputEvent>>(events)) return {};  // refused before anything runs
  issue.Clear();
  for (const auto& [name, bytes] : input.files) issue.Write(name, bytes);

  try {
    Machine machine(detail::ConfigFor(issue.Path(), size % 3 != 0));
    machine.dos.SetTextBlockSize(detail::SmallBlockFor(size));
    HeadlessHost host(std::move(std::get<std::vector<InputEvent>>(events)));
    machine.SetHost(&host);
    const int status = RunProgramOn(machine);
    const std::string& transcript = machine.ConsoleTranscript();
    switch (status) {
      case ExitLeft:
        break;
      case ExitIssueError:
        if (transcript.find("Fehler in ") != 0 && transcript.find("Die Datei ") != 0) return "status 1 with " + transcript;
        break;
      case ExitRunTimeError:
        if (transcript.find("Error ") == std::string::npos) return "status 3 with " + transcript;
        break;
      default:
        return "ended with status " + std::to_string(status);
    }
    if (ScreenText(machine.video).size() < static_cast<std::size_t>(ScreenRows * (ScreenColumns + 1))) {
      return "the screen text is short";
    }
  } catch (const std::exception& failure) {
    return std::string("exception: ") + failure.what();
  }
  return {};
}

// Bytes as an archive libarchive reads, and as a ZIP read without it: listed whole and every
// file read up to a cap.
inline std::string Archive(const std::uint8_t* data, std::size_t size) {
  if (std::string failure = detail::CheckRead(ReadZip(detail::SourceOf(data, size), "FUZZ.ZIP"),
                                              {"Das Archiv FUZZ.ZIP "}, detail::OpenFailure::AsBadRead);
      !failure.empty()) {
    return "as ZIP: " + failure;
  }
  return detail::CheckRead(ReadLibarchive(detail::SourceOf(data, size), "FUZZ.ZIP"),
                           {"Das Archiv FUZZ.ZIP ", "Die Datei FUZZ.ZIP "}, detail::OpenFailure::AsBadRead);
}

// Bytes as an LHA archive and as an ARJ archive, for the two readers and the decoders they share:
// listed whole and every file read up to a cap. Bytes that do not start as an ARJ archive are
// also packed data, put into an ARJ archive of one file around them.
inline std::string Arj(const std::uint8_t* data, std::size_t size) {
  if (std::string failure = detail::CheckRead(ReadLha(detail::SourceOf(data, size), "FUZZ.LZH"),
                                              {"Das Archiv FUZZ.LZH "}, detail::OpenFailure::Never);
      !failure.empty()) {
    return "as LHA: " + failure;
  }
  const bool archive = size >= 2 && data[0] == 0x60 && data[1] == 0xEA;
  const detail::ReaderResult read =
      ReadArj(archive ? detail::SourceOf(data, size) : MemorySource(detail::ArjArchiveAround(data, size)), "FUZZ.ARJ");
  if (!read && !archive && size >= 8) return "an archive made around packed data is not recognised";
  if (std::string failure = detail::CheckRead(read, {"Das Archiv FUZZ.ARJ "}, detail::OpenFailure::Never);
      !failure.empty()) {
    return "as ARJ: " + failure;
  }
  return {};
}

// Bytes as a FAT12/FAT16 disk image: listed whole and every file read up to a cap.
inline std::string FatImage(const std::uint8_t* data, std::size_t size) {
  return detail::CheckRead(ReadFatImage(detail::SourceOf(data, size), "FUZZ.IMA"),
                           {"Das Diskettenabbild FUZZ.IMA ", "Das Plattenabbild FUZZ.IMA "},
                           detail::OpenFailure::Never);
}

// The fuzzers' one way to end an input: what went wrong, if anything, on standard error and an
// abort, for which libFuzzer keeps the input.
inline int Report(const std::string& failure) {
  if (failure.empty()) return 0;
  std::fprintf(stderr, "%s\n", failure.c_str());
  std::abort();
}

}  // namespace magazin::fuzz
