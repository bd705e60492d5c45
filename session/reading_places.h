// Where the reader left each issue, for --weiter: a small book of places, kept by the native
// reader in a file of the user's state directory and by the page in its localStorage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/core/program_state.h"

namespace magazin {

class Machine;

// An issue as the book knows it: where it is (its path made absolute; on a shelf, the shelf's and
// its folder), and a hash of its contents file, so that another contents file starts afresh.
struct IssueIdentity {
  std::string key;
  std::uint64_t contents_hash = 0;
};

// The records, oldest first; at most MaxRecords of them, the oldest dropped. As text, one record a
// line after a first line that names the format:
//   I KEY HASH ENTRY FIRST TOP   an issue: its contents file's hash in 16 hex digits, the
//                                selected entry, the first visible slot, the article's top line
//                                or "-" when none was open
//   S KEY FOLDER                 a shelf: the folder of the issue last read on it
// KEY and FOLDER with every byte below 33, "%" and DEL as %XX. Lines that do not read so are
// passed over, so a damaged book loses only what it cannot read.
class PlaceBook {
 public:
  static constexpr std::size_t MaxRecords = 4000;
  static constexpr std::size_t MaxTextBytes = 4 << 20;  // what is read of a book at most
  static constexpr std::string_view FirstLine = "magazin-weiter 1";

  void Read(std::string_view text);
  std::string Text() const;

  std::optional<ReadingPlace> IssuePlace(const IssueIdentity& issue) const;
  void KeepIssuePlace(const IssueIdentity& issue, const ReadingPlace& place);
  std::optional<std::string> ShelfIssue(const std::string& shelf_key) const;
  void KeepShelfIssue(const std::string& shelf_key, const std::string& folder);

  // Keeps every record of `newer`, in its order, as if kept here after all of this book's.
  void Merge(const PlaceBook& newer);

  std::size_t Size() const { return records_.size(); }

 private:
  struct Record {
    bool shelf = false;
    std::string key;
    std::uint64_t hash = 0;
    ReadingPlace place;
    std::string folder;
  };
  const Record* Find(bool shelf, const std::string& key) const;
  void Keep(Record record);

  std::vector<Record> records_;
};

// Where a book is kept. Without one (no --weiter), nothing is read or written.
class PlaceStore {
 public:
  virtual ~PlaceStore() = default;
  // What is kept; an empty book when nothing is, or it cannot be read.
  virtual PlaceBook Load() = 0;
  // Loads what is kept afresh (another reader may have kept places since), applies `update` and
  // keeps the book whole or not at all. Empty when done, else the German reason it was not.
  virtual std::string Store(const std::function<void(PlaceBook&)>& update) = 0;
};

// The native reader's book: the file `weiter` in $XDG_STATE_HOME/magazin/ (an absolute
// XDG_STATE_HOME; else ~/.local/state/magazin/), written into a new file beside it and renamed
// over it once whole. `environment` is the host's, as "NAME=value".
class StateFilePlaces final : public PlaceStore {
 public:
  explicit StateFilePlaces(const std::vector<std::string>& environment);
  // The file, empty when neither XDG_STATE_HOME nor HOME says where it is.
  const std::string& Path() const { return path_; }
  PlaceBook Load() override;
  std::string Store(const std::function<void(PlaceBook&)>& update) override;

 private:
  std::string directory_, path_;
};

// Whether --weiter is wanted: the option, or MAGAZIN_WEITER=1 in the environment.
bool WeiterWanted(bool option, const std::vector<std::string>& environment);
// The native reader's book when --weiter is wanted (the option, or MAGAZIN_WEITER=1 in this
// process's environment); none when not.
std::unique_ptr<PlaceStore> NativePlaces(bool weiter_option);

// The key of the issue or shelf at `path` as the user named it: the path made absolute, links
// of the part that exists resolved, and for an issue on a shelf its folder after a slash.
std::string PlaceKey(const std::string& path, const std::string& shelf_folder = {});

// The hash of the issue's contents file, the first of `names` its drive holds (at most its first
// MiB is read); nothing when it holds none.
std::optional<std::uint64_t> ContentsHash(const Machine& machine, const std::vector<std::string>& names);

}  // namespace magazin
