// Fuzzer for the FAT12/FAT16 image reader: bytes as a disk image, listed whole and every file read
// in blocks of changing size, so that reads end inside clusters as well as on their edges.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return magazin::fuzz::Report(magazin::fuzz::FatImage(data, size));
}
