// Where the reader left each issue, for --weiter: a small book of places, kept by the native
// reader in a file of the user's state directory and by the page in its localStorage.
#include "session/reading_places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/machine.h"
#include "session/system_reasons.h"

// Keeps a bounded list of records, one kind for issues and one for shelves, and carries it to and
// from a text of one line per record. PlaceBook does this in memory, and every change goes through
// Keep, so the order of the records is always oldest first. StateFilePlaces puts the text in a
// file: Load reads it, and Store loads it afresh, lets the caller change it and replaces the file
// whole. PlaceKey and ContentsHash supply what an issue is known by: where it lies and what it
// holds.
extern char** environ;

namespace magazin {

namespace {

// 1 MiB, the most that ContentsHash reads. Another limit gives files longer than the smaller of
// the two another hash, and their kept places would no longer be found.
constexpr std::size_t HashedBytes = 1 << 20;

// Blanks part the words of a record and line feeds the records, so neither may stand in a key. "a
// b%" becomes "a%20b%25"; bytes from 0x80 on pass unchanged.
std::string Encode(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == '%' || byte == 0x7F) {
      encoded += '%';
      encoded += Hex[byte >> 4];
      encoded += Hex[byte & 15];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::optional<std::string> Decode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size()) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    // from_chars stops at the first character that is no hex digit, so "%4z" reads as 4 without an
    // error; only the check of end refuses it.
    if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
    decoded += static_cast<char>(value);
    i += 2;
  }
  return decoded;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t blank = line.find(' ');
    words.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
  }
  return words;
}

// The whole word has to be the number: an empty word, "12x" or a value too large for Number gives
// none.
template <typename Number>
std::optional<Number> NumberOf(std::string_view word, int base = 10) {
  Number value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::string Variable(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    // The = must follow the name at once, or HOME would also match an entry such as HOMEPAGE=x.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=') {
      return entry.substr(name.size() + 1);
    }
  }
  return {};
}

// Makes the directory and those on its way that are missing, for the user alone.
bool MakeDirectories(const std::string& directory) {
  // Starts after the leading slash: /home/u/.local tries /home, /home/u and then the whole. A
  // false return leaves mkdir's errno for Store's message.
  for (std::size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
    const std::string part = directory.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return true;
}

}  // namespace

// Replaces what the book held. A line that does not parse is skipped and the others still count; a
// wrong first line leaves the book empty.
void PlaceBook::Read(std::string_view text) {
  records_.clear();
  text = text.substr(0, MaxTextBytes);
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (first) {
      first = false;
      if (line != FirstLine) return;  // not a book this reader knows
      continue;
    }
    const std::vector<std::string_view> words = Words(line);
    Record record;
    if (words.size() == 6 && words[0] == "I") {
      const std::optional<std::string> key = Decode(words[1]);
      const auto hash = words[2].size() == 16 ? NumberOf<std::uint64_t>(words[2], 16) : std::nullopt;
      const auto entry = NumberOf<int>(words[3]);
      const auto first_visible = NumberOf<int>(words[4]);
      // A top line of -1 stands for none until the record is filled, so that a "-" is told apart
      // from a word that is no number, which drops the line.
      const auto top = words[5] == "-" ? std::optional<int>(-1) : NumberOf<int>(words[5]);
      if (!key || !hash || !entry || !first_visible || !top || *top < -1) continue;
      record.key = *key;
      record.hash = *hash;
      record.place = {*entry, *first_visible, *top >= 0 ? std::optional<int>(*top) : std::nullopt};
    } else if (words.size() == 3 && words[0] == "S") {
      const std::optional<std::string> key = Decode(words[1]);
      const std::optional<std::string> folder = Decode(words[2]);
      if (!key || !folder) continue;
      record.shelf = true;
      record.key = *key;
      record.folder = *folder;
    } else {
      continue;
    }
    // Through Keep, so the limit holds for a file too, and of two lines for the same key the later
    // one wins.
    Keep(std::move(record));
  }
}

std::string PlaceBook::Text() const {
  std::string text(FirstLine);
  text += '\n';
  for (const Record& record : records_) {
    if (record.shelf) {
      text += "S " + Encode(record.key) + ' ' + Encode(record.folder) + '\n';
      continue;
    }
    char hash[17];
    // Padded with zeros to 16 digits, since Read takes no other length; the 17th byte is for the
    // closing null.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(record.hash));
    text += "I " + Encode(record.key) + ' ' + hash + ' ' + std::to_string(record.place.selected_entry) + ' ' +
            std::to_string(record.place.first_visible) + ' ' +
            (record.place.top_line ? std::to_string(*record.place.top_line) : "-") + '\n';
  }
  return text;
}

const PlaceBook::Record* PlaceBook::Find(bool shelf, const std::string& key) const {
  for (const Record& record : records_) {
    if (record.shelf == shelf && record.key == key) return &record;
  }
  return nullptr;
}

void PlaceBook::Keep(Record record) {
  // The newest at the end: a record kept again moves there.
  std::erase_if(records_, [&](const Record& old) { return old.shelf == record.shelf && old.key == record.key; });
  records_.push_back(std::move(record));
  // Cuts from the front, where the records longest untouched stand.
  if (records_.size() > MaxRecords) records_.erase(records_.begin(), records_.end() - MaxRecords);
}

void PlaceBook::Merge(const PlaceBook& newer) {
  // Keep changes records_ while this loop runs, so newer must be another book than this one.
  for (const Record& record : newer.records_) Keep(record);
}

std::optional<ReadingPlace> PlaceBook::IssuePlace(const IssueIdentity& issue) const {
  const Record* record = Find(false, issue.key);
  // The same path with other contents: the old line numbers need not fit any more, so the issue
  // opens as if never read.
  if (record == nullptr || record->hash != issue.contents_hash) return std::nullopt;
  return record->place;
}

void PlaceBook::KeepIssuePlace(const IssueIdentity& issue, const ReadingPlace& place) {
  Record record;
  record.key = issue.key;
  record.hash = issue.contents_hash;
  record.place = place;
  Keep(std::move(record));
}

std::optional<std::string> PlaceBook::ShelfIssue(const std::string& shelf_key) const {
  const Record* record = Find(true, shelf_key);
  if (record == nullptr) return std::nullopt;
  return record->folder;
}

void PlaceBook::KeepShelfIssue(const std::string& shelf_key, const std::string& folder) {
  Record record;
  record.shelf = true;
  record.key = shelf_key;
  record.folder = folder;
  Keep(std::move(record));
}

StateFilePlaces::StateFilePlaces(const std::vector<std::string>& environment) {
  std::string base = Variable(environment, "XDG_STATE_HOME");
  // A relative XDG_STATE_HOME counts as unset: state goes under the home folder then.
  if (base.empty() || base.front() != '/') {
    const std::string home = Variable(environment, "HOME");
    // Leaves path_ empty, which Load answers with an empty book and Store with a message.
    if (home.empty() || home.front() != '/') return;
    base = home + "/.local/state";
  }
  directory_ = base + "/magazin";
  path_ = directory_ + "/weiter";
}

PlaceBook StateFilePlaces::Load() {
  PlaceBook book;
  if (path_.empty()) return book;
  // Nothing that is not a regular file is read, and nothing can make the open wait.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return book;
  struct stat info {};
  std::string text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char buffer[65536];
    // The last read may go past the limit by almost one buffer; Read cuts the text to size.
    while (text.size() < PlaceBook::MaxTextBytes) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  book.Read(text);
  return book;
}

std::string StateFilePlaces::Store(const std::function<void(PlaceBook&)>& update) {
  if (path_.empty()) return "Die Lesestelle kann nicht gespeichert werden: weder XDG_STATE_HOME noch HOME ist gesetzt.";
  PlaceBook book = Load();
  update(book);
  const std::string text = book.Text();
  auto failed = [&](int error_number) {
    return "Die Lesestelle kann nicht in " + path_ + " gespeichert werden: " + SystemReason(error_number) + ".";
  };
  if (!MakeDirectories(directory_)) return failed(errno);
  // In the same directory as the target, because rename cannot cross file systems. mkstemp writes
  // the name it chose into this string, which rename and unlink use later.
  std::string temporary = directory_ + "/.weiter.XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return failed(errno);
  std::size_t written = 0;
  int error_number = 0;
  while (written < text.size()) {
    const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // A write that takes nothing sets no errno, so a full disk is assumed, and the loop cannot
      // spin.
      error_number = put < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<std::size_t>(put);
  }
  // Before the rename, so that after a crash the name does not stand for data that never reached
  // the disk. Until the rename, the old file stays whole.
  if (error_number == 0 && ::fsync(fd) != 0) error_number = errno;
  if (::close(fd) != 0 && error_number == 0) error_number = errno;
  if (error_number == 0 && ::rename(temporary.c_str(), path_.c_str()) != 0) error_number = errno;
  if (error_number != 0) {
    ::unlink(temporary.c_str());
    return failed(error_number);
  }
  return {};
}

bool WeiterWanted(bool option, const std::vector<std::string>& environment) {
  return option || Variable(environment, "MAGAZIN_WEITER") == "1";
}

std::unique_ptr<PlaceStore> NativePlaces(bool weiter_option) {
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) environment.emplace_back(*entry);
  // A null store means that no places are kept; of the variable's values only "1" counts.
  if (!WeiterWanted(weiter_option, environment)) return nullptr;
  return std::make_unique<StateFilePlaces>(environment);
}

std::string PlaceKey(const std::string& path, const std::string& shelf_folder) {
  std::error_code error;
  // Resolves links and "..", so one issue reached by two spellings gets one key; the end of the
  // path need not exist on the disk, as with a folder inside an archive.
  std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  if (error) absolute = std::filesystem::path(path).lexically_normal();
  std::string key = absolute.string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  if (!shelf_folder.empty()) {
    std::string folder = shelf_folder;
    // With path /m and folder A\B the key is /m/A/B, the same as when /m/A/B is given as the path.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    key += '/' + folder;
  }
  return key;
}

std::optional<std::uint64_t> ContentsHash(const Machine& machine, const std::vector<std::string>& names) {
  // The first name found decides. If it cannot be opened there is no hash, and the later names are
  // not tried.
  for (const std::string& name : names) {
    if (!machine.dos.FindFirst(name)) continue;
    std::unique_ptr<VolumeFile> file = machine.dos.OpenBytes(name);
    if (!file) return std::nullopt;
    // FNV-1a over the bytes, then over their count.
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](unsigned char byte) {
      hash ^= byte;
      hash *= 1099511628211ull;
    };
    std::size_t count = 0;
    char buffer[65536];
    while (count < HashedBytes) {
      const std::ptrdiff_t got = file->Read(buffer, std::min(sizeof buffer, HashedBytes - count));
      if (got <= 0) break;
      for (std::ptrdiff_t i = 0; i < got; ++i) mix(static_cast<unsigned char>(buffer[i]));
      count += static_cast<std::size_t>(got);
    }
    // Eight bytes, the lowest first, taken by shifting, so the hash is the same on every machine
    // whatever its byte order.
    for (int shift = 0; shift < 64; shift += 8) mix(static_cast<unsigned char>(count >> shift));
    return hash;
  }
  return std::nullopt;
}

}  // namespace magazin
