// Raw deflate data unpacked by the page's fflate (its streaming Inflate): the browser build has
// no zlib.
#include <emscripten.h>

#include <algorithm>

#include "volume/formats/raw_inflate.h"

namespace magazin {

namespace {

// The page's side keeps each inflater by number, with the output it has made and not yet handed on.
EM_JS(int, web_inflate_start, (), { return Module.magazin.inflateStart(); });
// Pushes packed bytes (ending them when `ends`); 0 when they are no valid deflate data.
EM_JS(int, web_inflate_push, (int id, const unsigned char* data, int size, int ends), {
  return Module.magazin.inflatePush(id, HEAPU8.subarray(data, data + size), ends !== 0) ? 1 : 0;
});
// Copies up to `room` unpacked bytes out; how many.
EM_JS(int, web_inflate_take, (int id, char* out, int room), {
  const bytes = Module.magazin.inflateTake(id, room);
  HEAPU8.set(bytes, out);
  return bytes.length;
});
// How many unpacked bytes wait to be taken.
EM_JS(int, web_inflate_pending, (int id), { return Module.magazin.inflatePending(id); });
// 1 when the deflate data has ended and all its output is taken.
EM_JS(int, web_inflate_done, (int id), { return Module.magazin.inflateDone(id) ? 1 : 0; });
EM_JS(void, web_inflate_end, (int id), { Module.magazin.inflateEnd(id); });

class PageInflate final : public RawInflate {
 public:
  explicit PageInflate(int id) : id_(id) {}
  ~PageInflate() override { web_inflate_end(id_); }
  PageInflate(const PageInflate&) = delete;
  PageInflate& operator=(const PageInflate&) = delete;

  Step Run(const unsigned char*& input, std::size_t& input_left, bool input_ends, char*& output,
           std::size_t& output_left) override {
    std::size_t got = Take(output, output_left);
    bool pushed = false;
    // fflate unpacks all it is given at once: more packed bytes go in only when the output of the
    // last ones has been taken, and in small parts, so that little waits unpacked in the page.
    if (output_left > 0 && web_inflate_pending(id_) == 0 && (input_left > 0 || (input_ends && !ended_input_))) {
      constexpr std::size_t Part = 16 * 1024;
      const std::size_t part = std::min(input_left, Part);
      const bool last = input_ends && part == input_left;
      if (web_inflate_push(id_, input, static_cast<int>(part), last ? 1 : 0) == 0) return Step::Damaged;
      input += part;
      input_left -= part;
      ended_input_ = last;
      pushed = true;
      got += Take(output, output_left);
    }
    if (web_inflate_done(id_) != 0) return Step::End;
    return got > 0 || pushed ? Step::More : Step::Stuck;
  }

 private:
  std::size_t Take(char*& output, std::size_t& output_left) {
    const std::size_t room = std::min<std::size_t>(output_left, 1u << 30);
    const std::size_t got = static_cast<std::size_t>(web_inflate_take(id_, output, static_cast<int>(room)));
    output += got;
    output_left -= got;
    return got;
  }

  int id_;
  bool ended_input_ = false;
};

}  // namespace

std::unique_ptr<RawInflate> StartRawInflate() {
  const int id = web_inflate_start();
  if (id <= 0) return nullptr;
  return std::make_unique<PageInflate>(id);
}

}  // namespace magazin
