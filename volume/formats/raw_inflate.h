// Raw deflate data (as ZIP keeps it: no zlib header, no checksum) unpacked step by step. The
// native build has zlib do it; a build without zlib brings its own StartRawInflate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace magazin {

class RawInflate {
 public:
  enum class Step {
    More,     // went on; call again with more input or room
    End,      // the deflate data ended
    Stuck,    // no progress is possible: the packed bytes ended before the deflate data did
    Damaged,  // the data is no valid deflate data
  };
  virtual ~RawInflate() = default;
  // Takes packed bytes from `input` and writes unpacked bytes to `output`, moving both on by what
  // it used. `input_ends` says the packed bytes end with these.
  virtual Step Run(const unsigned char*& input, std::size_t& input_left, bool input_ends, char*& output,
                   std::size_t& output_left) = 0;
};

// Null when no inflater can be started.
std::unique_ptr<RawInflate> StartRawInflate();

}  // namespace magazin
