// A cabinet (CAB) checked before libarchive is let at it: libarchive 3.6 dereferences a null
// block when it passes over a data block it could not read (a block cut off, or one claiming
// more than a block holds), so it is never made to pass over such a block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "volume/byte_source.h"

namespace magazin {

struct CabinetLayout {
  struct File {
    std::string name;        // as stored: '\' between directories
    std::uint32_t folder;    // the folder its data are in; 0xFFFD and above: continued elsewhere
  };
  bool found = false;        // a cabinet header ("MSCF") in the range libarchive looks in
  bool readable = false;     // its header, its folders' entries and its files' entries are whole
  std::vector<bool> folder_sound;  // each folder's data blocks lie within the file and keep the sizes
  std::vector<File> files;

  bool Sound() const;
  // Whether libarchive may read file `index`: it and every file before it lie in sound folders,
  // so that reaching it passes over no damaged block.
  bool Reachable(std::size_t index) const;
};

// The first cabinet in the range libarchive looks in, as its headers lay it out.
CabinetLayout ReadCabinetLayout(ByteSource& source);

}  // namespace magazin
