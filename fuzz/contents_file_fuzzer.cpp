// Fuzzer for the start-up's reading of the contents file: bytes as MAGAZIN.INI.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return magazin::fuzz::Report(magazin::fuzz::ContentsFile(data, size));
}
