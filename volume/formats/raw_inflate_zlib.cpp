// Raw deflate data unpacked by zlib.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "volume/formats/raw_inflate.h"

namespace magazin {

namespace {

class ZlibInflate final : public RawInflate {
 public:
  ZlibInflate() = default;
  ~ZlibInflate() override {
    if (started_) inflateEnd(&stream_);
  }
  // zlib's inner state points back to stream_, so the object must stay at its address; a copy
  // would also end the same state twice.
  ZlibInflate(const ZlibInflate&) = delete;
  ZlibInflate& operator=(const ZlibInflate&) = delete;

  bool Start() {
    // Zeroed allocator fields make zlib use its own allocation functions.
    std::memset(&stream_, 0, sizeof stream_);
    // Negative window bits: raw deflate data, without zlib's header and checksum.
    started_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    return started_;
  }

  Step Run(const unsigned char*& input, std::size_t& input_left, bool /*input_ends*/, char*& output,
           std::size_t& output_left) override {
    // zlib counts in uInt: larger requests are served in parts.
    constexpr std::size_t Most = 1u << 30;
    // With 3 GiB of input, one call offers 1 GiB; the caller's counts keep the rest for later
    // calls.
    const uInt in = static_cast<uInt>(std::min(input_left, Most));
    const uInt out = static_cast<uInt>(std::min(output_left, Most));
    stream_.next_in = const_cast<Bytef*>(input);
    stream_.avail_in = in;
    stream_.next_out = reinterpret_cast<Bytef*>(output);
    stream_.avail_out = out;
    const int status = inflate(&stream_, Z_NO_FLUSH);
    // zlib leaves the unused count in avail_in: 10 bytes offered and 4 left moves input by 6. This
    // happens before the status is judged, so at End input points just past the deflate data.
    input += in - stream_.avail_in;
    input_left -= in - stream_.avail_in;
    output += out - stream_.avail_out;
    output_left -= out - stream_.avail_out;
    switch (status) {
      case Z_OK:
        return Step::More;
      case Z_STREAM_END:
        return Step::End;
      // Neither input nor output moved; zlib does not treat this as fatal to the stream.
      case Z_BUF_ERROR:
        return Step::Stuck;
      default:
        return Step::Damaged;
    }
  }

 private:
  z_stream stream_{};
  bool started_ = false;
};

}  // namespace

std::unique_ptr<RawInflate> StartRawInflate() {
  auto inflater = std::make_unique<ZlibInflate>();
  // On failure started_ is still false, so the destructor skips inflateEnd.
  if (!inflater->Start()) return nullptr;
  return inflater;
}

}  // namespace magazin
