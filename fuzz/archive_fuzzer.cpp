// Fuzzer for the libarchive and ZIP readers: bytes as an archive, listed whole and every file read in part.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return magazin::fuzz::Report(magazin::fuzz::Archive(data, size));
}
