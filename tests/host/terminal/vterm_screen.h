// A terminal without a window for the tests: libvterm is fed what the reader writes, and its
// cells are read back: text, colours, attributes, and what it answered.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace magazin::testing {

// The UTF-8 text of one code point.
inline std::string Utf8(std::uint32_t code_point) {
  std::string text;
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | code_point >> 6);
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    text += static_cast<char>(0xE0 | code_point >> 12);
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | code_point >> 18);
    text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return text;
}

class VtermScreen {
 public:
  VtermScreen(int columns, int rows) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &VtermScreen::Answer, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vterm_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // libvterm 0.1.4 shows a character whose bytes come in two writes as U+FFFD, and a pty read
  // can end inside one: its first bytes wait here for the rest.
  void Feed(std::string_view bytes) {
    std::string text = std::exchange(unfinished_, {}) + std::string(bytes);
    std::size_t start = text.size();
    while (start > 0 && text.size() - start < 3 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
      --start;
    if (start > 0) {
      const auto lead = static_cast<unsigned char>(text[start - 1]);
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (length > 1 && text.size() - (start - 1) < length) {
        unfinished_ = text.substr(start - 1);
        text.resize(start - 1);
      }
    }
    vterm_input_write(vterm_, text.data(), text.size());
  }
  void Resize(int columns, int rows) { vterm_set_size(vterm_, rows, columns); }

  // Row and column from 0.
  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  // The character of a cell; an empty cell is a blank.
  std::string Character(int row, int column) const {
    VTermScreenCell cell = Cell(row, column);
    return cell.chars[0] == 0 ? std::string(" ") : Utf8(cell.chars[0]);
  }
  std::string Text(int row, int column, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) text += Character(row, column + i);
    return text;
  }
  // Every row, each ended by a line feed, for failure messages.
  std::string Picture() const {
    int rows = 0, columns = 0;
    vterm_get_size(vterm_, &rows, &columns);
    std::string picture;
    for (int row = 0; row < rows; ++row) picture += Text(row, 0, columns) + "\n";
    return picture;
  }
  bool Contains(std::string_view text) const { return Picture().find(text) != std::string::npos; }

  // What the terminal sent back (answers to queries), taken once.
  std::string TakeAnswers() { return std::exchange(answers_, {}); }

 private:
  static void Answer(const char* bytes, std::size_t length, void* user) {
    static_cast<VtermScreen*>(user)->answers_.append(bytes, length);
  }

  VTerm* vterm_;
  VTermScreen* screen_;
  std::string answers_;
  std::string unfinished_;
};

}  // namespace magazin::testing
