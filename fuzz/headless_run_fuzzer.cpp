// Fuzzer for a whole headless run: bytes as an event list and the files of an issue.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return magazin::fuzz::Report(magazin::fuzz::HeadlessRun(data, size));
}
