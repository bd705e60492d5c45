// FAT12 and FAT16 disk images: the boot sector's BIOS parameter block (or, on DOS 1.x floppies
// without one, the size and the media byte), the FAT, the fixed root directory and the
// subdirectories' cluster chains, read into a tree whose files follow their chains lazily.
#include "volume/formats/fat_image.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "volume/formats/little_endian.h"

namespace magazin {

namespace {

// Partition tables count in sectors of 512 bytes, whatever the file system's sector size.
constexpr std::uint64_t MbrSectorBytes = 512;
constexpr std::size_t DirectoryEntryBytes = 32;
// Directory slots looked at in all (deleted and long-name slots count too): a hostile image
// could otherwise make listing it read every cluster it has as a directory.
constexpr std::size_t MaxDirectorySlots = std::size_t{1} << 20;

// FAT12 has fewer than 4085 clusters, FAT16 fewer than 65525: the cluster count alone decides.
constexpr std::uint32_t Fat12MaxClusters = 4084;
constexpr std::uint32_t Fat16MaxClusters = 65524;

// Directory entry attributes.
constexpr unsigned char AttributeHidden = 0x02;
constexpr unsigned char AttributeSystem = 0x04;
constexpr unsigned char AttributeVolumeLabel = 0x08;  // also set on every long-name slot (0x0F)
constexpr unsigned char AttributeDirectory = 0x10;


bool Signed(const unsigned char* sector) { return sector[510] == 0x55 && sector[511] == 0xAA; }

// The layout of a FAT volume, as the boot sector's parameter block gives it.
struct Geometry {
  std::uint32_t bytes_per_sector = 0;
  std::uint32_t sectors_per_cluster = 0;
  std::uint32_t reserved_sectors = 0;
  std::uint32_t fats = 0;
  std::uint32_t root_entries = 0;
  std::uint32_t total_sectors = 0;
  std::uint32_t sectors_per_fat = 0;

  std::uint32_t RootSectors() const {
    return (root_entries * static_cast<std::uint32_t>(DirectoryEntryBytes) + bytes_per_sector - 1) / bytes_per_sector;
  }
  std::uint64_t RootSector() const { return reserved_sectors + std::uint64_t{fats} * sectors_per_fat; }
  std::uint64_t FirstDataSector() const { return RootSector() + RootSectors(); }
  std::uint64_t Clusters() const {
    return total_sectors > FirstDataSector() ? (total_sectors - FirstDataSector()) / sectors_per_cluster : 0;
  }
};

// The standard floppy formats. DOS 1.x wrote no parameter block: there the size of the image
// and the media byte at the start of the FAT tell the layout.
struct Floppy {
  std::uint64_t bytes;
  unsigned char media;
  Geometry geometry;
};
constexpr Floppy KnownFloppies[] = {
    {160 * 1024, 0xFE, {512, 1, 1, 2, 64, 320, 1}},    // single-sided, 8 sectors a track
    {180 * 1024, 0xFC, {512, 1, 1, 2, 64, 360, 2}},    // single-sided, 9 sectors a track
    {320 * 1024, 0xFF, {512, 2, 1, 2, 112, 640, 1}},   // double-sided, 8 sectors a track
    {360 * 1024, 0xFD, {512, 2, 1, 2, 112, 720, 2}},   // double-sided, 9 sectors a track
    {720 * 1024, 0xF9, {512, 2, 1, 2, 112, 1440, 3}},  // 3.5" double density
    {1200 * 1024, 0xF9, {512, 1, 1, 2, 224, 2400, 7}},
    {1440 * 1024, 0xF0, {512, 1, 1, 2, 224, 2880, 9}},
    {2880 * 1024, 0xF0, {512, 2, 1, 2, 240, 5760, 9}},
};

const Floppy* FloppyOfSize(std::uint64_t bytes) {
  for (const Floppy& floppy : KnownFloppies) {
    if (floppy.bytes == bytes) return &floppy;
  }
  return nullptr;
}

// Impossible: a parameter block of FAT12 or FAT16 in every field, whose sizes cannot hold together
// (a root directory that leaves no room for data, more clusters than FAT16 has): a damaged one.
enum class Bid : std::uint8_t { No, Fat32, Sane, NoRoomForData, TooManyClusters };

// Whether a boot sector holds a parameter block of a FAT12 or FAT16 volume; `geometry` is its
// layout when it does.
Bid ReadParameterBlock(const unsigned char* sector, Geometry& geometry) {
  Geometry g;
  g.bytes_per_sector = Le16(sector + 11);
  g.sectors_per_cluster = sector[13];
  g.reserved_sectors = Le16(sector + 14);
  g.fats = sector[16];
  g.root_entries = Le16(sector + 17);
  g.total_sectors = Le16(sector + 19);
  if (g.total_sectors == 0) g.total_sectors = Le32(sector + 32);
  const unsigned char media = sector[21];
  g.sectors_per_fat = Le16(sector + 22);

  const std::uint32_t bps = g.bytes_per_sector;
  const std::uint32_t spc = g.sectors_per_cluster;
  if (bps != 512 && bps != 1024 && bps != 2048 && bps != 4096) return Bid::No;
  if (spc == 0 || (spc & (spc - 1)) != 0) return Bid::No;
  if (g.reserved_sectors == 0 || g.fats == 0 || g.fats > 2) return Bid::No;
  if (media != 0xF0 && media < 0xF8) return Bid::No;
  // FAT32 keeps its root directory in clusters and its FAT size further on.
  if (g.root_entries == 0 && g.sectors_per_fat == 0 && Le32(sector + 36) != 0) return Bid::Fat32;
  if (g.root_entries == 0 || g.sectors_per_fat == 0 || g.total_sectors == 0) return Bid::No;
  if (g.Clusters() == 0) return Bid::NoRoomForData;
  if (g.Clusters() > Fat16MaxClusters) return Bid::TooManyClusters;
  geometry = g;
  return Bid::Sane;
}

// What reading a file needs of its volume, shared by the openers of all its files.
struct FatVolume {
  std::shared_ptr<ByteSource> source;
  std::uint64_t cluster_two_offset = 0;  // in the source, where the data area begins
  std::uint32_t cluster_bytes = 0;
  std::uint32_t last_cluster = 0;        // the highest cluster both on the volume and in the FAT
  bool fat16 = false;
  std::vector<unsigned char> fat;        // the first FAT, as far as it maps clusters

  bool OnVolume(std::uint32_t cluster) const { return cluster >= 2 && cluster <= last_cluster; }
  // Free (0), reserved (1), bad (FF7h / FFF7h) and anything past the volume are no next cluster.
  bool EndOfChain(std::uint32_t entry) const { return entry >= (fat16 ? 0xFFF8u : 0xFF8u); }
  std::uint64_t Offset(std::uint32_t cluster) const {
    return cluster_two_offset + std::uint64_t{cluster - 2} * cluster_bytes;
  }
  // The FAT entry of a cluster on the volume.
  std::uint32_t Next(std::uint32_t cluster) const {
    if (fat16) return Le16(&fat[std::size_t{cluster} * 2]);
    // Two 12-bit entries share three bytes: the even one the low 12 bits, the odd one the high.
    const std::uint32_t pair = Le16(&fat[std::size_t{cluster} + cluster / 2]);
    return (cluster & 1) != 0 ? pair >> 4 : pair & 0xFFF;
  }
};

// A file, read along its cluster chain as far as it is read. A chain that loops, leaves the
// volume or ends before the file's size is a damaged file: the read reaching that point fails,
// as on a bad disk.
class FatFile final : public VolumeFile {
 public:
  FatFile(std::shared_ptr<const FatVolume> volume, std::uint32_t first_cluster, std::uint32_t size)
      : volume_(std::move(volume)), first_cluster_(first_cluster), left_(size),
        seen_(std::size_t{volume_->last_cluster} + 1, false) {}

  std::ptrdiff_t Read(char* buffer, std::size_t size) override {
    if (failed_) return -1;
    if (size == 0) return 0;
    // The size in the directory entry ends the file, as DOS reads it: clusters the chain holds
    // beyond it are never read.
    if (left_ == 0) return 0;
    std::size_t done = 0;
    while (done < size && left_ > 0) {
      if (cluster_ == 0 || in_cluster_ == volume_->cluster_bytes) {
        const std::uint32_t next = cluster_ == 0 ? first_cluster_ : volume_->Next(cluster_);
        if (!volume_->OnVolume(next) || seen_[next]) {
          failed_ = true;
          break;
        }
        seen_[next] = true;
        cluster_ = next;
        in_cluster_ = 0;
      }
      const std::size_t want = std::min({size - done, std::size_t{volume_->cluster_bytes - in_cluster_},
                                         std::size_t{left_}});
      const std::ptrdiff_t got = volume_->source->ReadAt(volume_->Offset(cluster_) + in_cluster_, buffer + done, want);
      if (got != static_cast<std::ptrdiff_t>(want)) {
        failed_ = true;
        break;
      }
      done += want;
      in_cluster_ += static_cast<std::uint32_t>(want);
      left_ -= static_cast<std::uint32_t>(want);
    }
    if (done == 0) return -1;  // failed before the first byte; otherwise the next read fails
    return static_cast<std::ptrdiff_t>(done);
  }

 private:
  std::shared_ptr<const FatVolume> volume_;
  std::uint32_t first_cluster_;
  std::uint32_t cluster_ = 0;     // the cluster being read; 0 before the first
  std::uint32_t in_cluster_ = 0;  // bytes of it read
  std::uint32_t left_;            // bytes of the file not yet read
  bool failed_ = false;
  std::vector<bool> seen_;        // clusters of the chain passed, to tell a loop
};

// One 32-byte directory slot, as the tree takes it.
struct Slot {
  enum Kind : std::uint8_t { End, Skip, Entry } kind = Skip;
  std::string name;
  unsigned char attributes = 0;
  std::uint32_t first_cluster = 0;
  std::uint32_t size = 0;
};

Slot ReadSlot(const unsigned char* bytes) {
  Slot slot;
  if (bytes[0] == 0x00) {
    slot.kind = Slot::End;  // nothing was ever written from here on
    return slot;
  }
  if (bytes[0] == 0xE5) return slot;  // deleted
  slot.attributes = bytes[11];
  if ((slot.attributes & AttributeVolumeLabel) != 0) return slot;  // the label, long-name slots

  std::string base(reinterpret_cast<const char*>(bytes), 8);
  std::string extension(reinterpret_cast<const char*>(bytes + 8), 3);
  if (bytes[0] == 0x05) base[0] = '\xE5';  // a name that begins with E5h, which marks deleted slots
  base.erase(base.find_last_not_of(' ') + 1);
  extension.erase(extension.find_last_not_of(' ') + 1);
  if (base.empty() || base == "." || base == "..") return slot;
  slot.name = extension.empty() ? base : base + "." + extension;
  // Bytes DOS never lets into a name, and that would part it or make it a drive in the tree.
  for (char c : slot.name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == ':') return slot;
  }
  slot.first_cluster = Le16(bytes + 26);
  slot.size = Le32(bytes + 28);
  slot.kind = Slot::Entry;
  return slot;
}

// The FAT of the volume starting at `base` in the source, with what reading its files needs; or
// the message saying why it cannot be read.
std::variant<std::shared_ptr<FatVolume>, std::string> LoadFat(const std::shared_ptr<ByteSource>& source,
                                                             std::uint64_t base, const Geometry& g,
                                                             const std::string& image_named) {
  const std::uint64_t end = base + std::uint64_t{g.total_sectors} * g.bytes_per_sector;
  if (end > source->Size()) {
    return image_named + " ist unvollständig: es endet nach " + std::to_string(source->Size()) + " von " +
           std::to_string(end) + " Bytes.";
  }
  const auto clusters = static_cast<std::uint32_t>(g.Clusters());
  auto volume = std::make_shared<FatVolume>();
  volume->source = source;
  volume->fat16 = clusters > Fat12MaxClusters;
  volume->cluster_bytes = g.sectors_per_cluster * g.bytes_per_sector;
  volume->cluster_two_offset = base + g.FirstDataSector() * g.bytes_per_sector;

  // Only as much of the FAT as maps the volume's clusters is read, whatever size it claims; a
  // FAT too small for them leaves the clusters it does not map off the volume.
  const std::uint64_t mapped = std::uint64_t{clusters} + 2;
  const std::uint64_t wanted = volume->fat16 ? mapped * 2 : (mapped * 3 + 1) / 2;
  const std::uint64_t fat_bytes = std::min<std::uint64_t>(wanted, std::uint64_t{g.sectors_per_fat} * g.bytes_per_sector);
  const std::uint64_t entries = volume->fat16 ? fat_bytes / 2 : fat_bytes * 2 / 3;
  if (entries < 3) return image_named + " ist beschädigt: seine FAT ist zu klein.";
  volume->last_cluster = static_cast<std::uint32_t>(std::min<std::uint64_t>(entries - 1, mapped - 1));
  volume->fat.resize(static_cast<std::size_t>(fat_bytes));
  const std::uint64_t fat_offset = base + std::uint64_t{g.reserved_sectors} * g.bytes_per_sector;
  if (source->ReadAt(fat_offset, reinterpret_cast<char*>(volume->fat.data()), volume->fat.size()) !=
      static_cast<std::ptrdiff_t>(volume->fat.size())) {
    return image_named + " lässt sich nicht lesen.";
  }
  return volume;
}

// Walks the directories of a volume whose FAT is loaded, from its root, into a tree.
ReadResult WalkDirectories(const std::shared_ptr<const FatVolume>& volume, std::uint64_t root_offset,
                           const Geometry& g, const std::string& image_named) {
  ByteSource& source = *volume->source;
  const std::string unreadable = image_named + " lässt sich nicht lesen.";
  auto tree = std::make_unique<MemoryTree>();
  const std::string too_big = image_named + " ist zu groß für magazin: ";
  // Directory clusters taken already: a subdirectory that leads back to an ancestor (or to one
  // listed before) is not followed again.
  std::vector<bool> directory_cluster(std::size_t{volume->last_cluster} + 1, false);
  std::size_t slots_seen = 0;

  struct Pending {
    std::string path;           // in the tree, parts joined with '/'
    std::uint32_t cluster = 0;  // 0: the root directory
  };
  std::deque<Pending> pending{{"", 0}};
  std::vector<char> block;
  while (!pending.empty()) {
    const Pending directory = std::move(pending.front());
    pending.pop_front();
    const std::string prefix = directory.path.empty() ? "" : directory.path + "/";

    // The directory's slots, one block at a time: the whole root, or one cluster.
    std::uint32_t cluster = directory.cluster;
    bool ended = false;
    while (!ended) {
      std::uint64_t offset = 0;
      if (directory.cluster == 0) {
        offset = root_offset;
        block.resize(std::size_t{g.root_entries} * DirectoryEntryBytes);
      } else {
        offset = volume->Offset(cluster);
        block.resize(volume->cluster_bytes);
      }
      if (source.ReadAt(offset, block.data(), block.size()) != static_cast<std::ptrdiff_t>(block.size())) {
        return unreadable;
      }
      for (std::size_t at = 0; at + DirectoryEntryBytes <= block.size() && !ended; at += DirectoryEntryBytes) {
        if (++slots_seen > MaxDirectorySlots) {
          return too_big + "mehr als " + std::to_string(MaxDirectorySlots) + " Verzeichniseinträge.";
        }
        const Slot slot = ReadSlot(reinterpret_cast<const unsigned char*>(block.data() + at));
        if (slot.kind == Slot::End) ended = true;
        if (slot.kind != Slot::Entry) continue;
        const std::string path = prefix + slot.name;
        bool added = true;
        if ((slot.attributes & AttributeDirectory) != 0) {
          // A hidden directory stays a directory: DOS opens the files in it by their path.
          added = tree->AddDirectory(path);
          const std::uint32_t first = slot.first_cluster;
          if (added && volume->OnVolume(first) && !directory_cluster[first]) {
            directory_cluster[first] = true;
            pending.push_back({path, first});
          }
        } else if ((slot.attributes & (AttributeHidden | AttributeSystem)) != 0) {
          // DOS's find-first with attribute 0, as the program calls it, passes over hidden and
          // system files: as Other they are listed, but the DOS name rules never find them.
          added = tree->AddOther(path);
        } else {
          const std::uint32_t first = slot.first_cluster;
          const std::uint32_t size = slot.size;
          added = tree->AddFile(path, [volume, first, size](int& error) -> std::unique_ptr<VolumeFile> {
            error = 0;
            return std::make_unique<FatFile>(volume, first, size);
          });
        }
        if (!added) return too_big + tree->LimitHit() + ".";
      }
      if (directory.cluster == 0) break;  // the root has its fixed place and size
      // On along the chain; a chain that ends early or loops ends the directory there.
      const std::uint32_t next = volume->Next(cluster);
      if (volume->EndOfChain(next) || !volume->OnVolume(next) || directory_cluster[next]) break;
      directory_cluster[next] = true;
      cluster = next;
    }
  }
  return tree;
}

// Lists a FAT volume starting at `base` in the source into a tree.
ReadResult ReadVolume(const std::shared_ptr<ByteSource>& source, std::uint64_t base, const Geometry& g,
                      const std::string& image_named) {
  auto loaded = LoadFat(source, base, g, image_named);
  if (auto* message = std::get_if<std::string>(&loaded)) return std::move(*message);
  return WalkDirectories(std::get<std::shared_ptr<FatVolume>>(loaded), base + g.RootSector() * g.bytes_per_sector,
                         g, image_named);
}

// What a damaged parameter block is said to be, after "ist beschädigt: ".
std::string Impossible(Bid bid) {
  return bid == Bid::NoRoomForData
             ? "laut seinem Bootsektor lässt das Stammverzeichnis keinen Platz für Daten."
             : "sein Bootsektor gibt mehr Sektoren an, als ein FAT12- oder FAT16-Dateisystem haben kann.";
}

// The first FAT12 or FAT16 partition of a partition table; the table's message or nothing when
// there is none.
ReadResult ReadPartitioned(const std::shared_ptr<ByteSource>& source, const unsigned char* mbr,
                           const std::string& name) {
  const std::string image_named = "Das Plattenabbild " + name;
  bool fat32 = false;
  for (int i = 0; i < 4; ++i) {
    const unsigned char status = mbr[446 + 16 * i];
    if (status != 0x00 && status != 0x80) return std::nullopt;  // no partition table
  }
  for (int i = 0; i < 4; ++i) {
    const unsigned char* entry = mbr + 446 + 16 * i;
    const unsigned char type = entry[4];
    if (type == 0x0B || type == 0x0C) fat32 = true;
    if (type != 0x01 && type != 0x04 && type != 0x06 && type != 0x0E) continue;
    const std::uint64_t start = Le32(entry + 8) * MbrSectorBytes;
    const std::uint64_t length = Le32(entry + 12) * MbrSectorBytes;
    if (start == 0 || length == 0) continue;
    if (start + length > source->Size()) {
      return image_named + " ist unvollständig: es endet nach " + std::to_string(source->Size()) + " von " +
             std::to_string(start + length) + " Bytes.";
    }
    unsigned char boot[512];
    if (source->ReadAt(start, reinterpret_cast<char*>(boot), sizeof boot) != static_cast<std::ptrdiff_t>(sizeof boot)) {
      return image_named + " lässt sich nicht lesen.";
    }
    Geometry geometry;
    const Bid geometry_bid = ReadParameterBlock(boot, geometry);
    switch (geometry_bid) {
      case Bid::Sane:
        if (std::uint64_t{geometry.total_sectors} * geometry.bytes_per_sector > length) {
          return image_named + " ist beschädigt: seine FAT-Partition ist kleiner als ihr Dateisystem.";
        }
        return ReadVolume(source, start, geometry, image_named);
      case Bid::Fat32:
        return image_named + " ist mit FAT32 formatiert; magazin liest FAT12 und FAT16.";
      case Bid::NoRoomForData:
      case Bid::TooManyClusters:
        return image_named + " ist beschädigt: " + Impossible(geometry_bid);
      case Bid::No:
        return image_named + " ist beschädigt: seine FAT-Partition hat keinen gültigen Bootsektor.";
    }
  }
  if (fat32) return image_named + " ist mit FAT32 formatiert; magazin liest FAT12 und FAT16.";
  return std::nullopt;
}

}  // namespace

ReadResult ReadFatImage(std::shared_ptr<ByteSource> source, const std::string& name_for_messages) {
  unsigned char boot[512];
  if (source->Size() < sizeof boot) return std::nullopt;
  if (source->ReadAt(0, reinterpret_cast<char*>(boot), sizeof boot) != static_cast<std::ptrdiff_t>(sizeof boot)) {
    return std::nullopt;
  }
  const std::string image_named = "Das Diskettenabbild " + name_for_messages;
  const Floppy* floppy = FloppyOfSize(source->Size());

  Geometry geometry;
  const Bid bid = ReadParameterBlock(boot, geometry);
  // Disks formatted before DOS 3.3 may lack the boot signature; then the image must have the
  // size of a floppy for its parameter block to be believed.
  if (bid == Bid::Sane && (Signed(boot) || floppy != nullptr)) {
    return ReadVolume(source, 0, geometry, image_named);
  }
  if (bid == Bid::Fat32 && Signed(boot)) {
    return image_named + " ist mit FAT32 formatiert; magazin liest FAT12 und FAT16.";
  }
  if ((bid == Bid::NoRoomForData || bid == Bid::TooManyClusters) && (Signed(boot) || floppy != nullptr)) {
    return image_named + " ist beschädigt: " + Impossible(bid);
  }
  if (bid == Bid::No && floppy != nullptr) {
    unsigned char fat_start[3];
    if (source->ReadAt(512, reinterpret_cast<char*>(fat_start), sizeof fat_start) == 3 &&
        fat_start[0] == floppy->media && fat_start[1] == 0xFF && fat_start[2] == 0xFF) {
      return ReadVolume(source, 0, floppy->geometry, image_named);
    }
  }
  if (Signed(boot)) return ReadPartitioned(source, boot, name_for_messages);
  return std::nullopt;
}

}  // namespace magazin
