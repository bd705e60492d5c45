// Fuzzer for the ARJ and LHA readers and the decoders they share: bytes as an archive, listed
// whole and every file read in part, in blocks of changing size so that matches are cut at every
// place. Bytes that do not start as an ARJ archive are also packed data, put into an ARJ archive
// of one file around them, so that the decoders are fuzzed past the headers' CRCs.
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return magazin::fuzz::Report(magazin::fuzz::Arj(data, size));
}
