// Fuzzer for the text-line reader: bytes as a file, read into lines.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return magazin::fuzz::Report(magazin::fuzz::TextLines(data, size));
}
