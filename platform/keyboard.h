// The BIOS keyboard buffer behind the program's non-blocking key read.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace magazin {

// A key read: empty when no key waits, one character for an ordinary key, or a zero byte and
// the scan code for an extended key.
using KeyRead = std::string;

inline KeyRead OrdinaryKey(std::uint8_t code) { return KeyRead(1, static_cast<char>(code)); }
inline KeyRead ExtendedKey(std::uint8_t scan_code) {
  return KeyRead{'\0', static_cast<char>(scan_code)};
}

// Codes of the ordinary keys the program and its hosts name.
namespace key {
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Escape = 27;
inline constexpr std::uint8_t Space = 32;
}  // namespace key

// Scan codes of the extended keys the program and its hosts know.
namespace scan {
inline constexpr std::uint8_t F1 = 59;  // F1-F10 are 59-68
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PageUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PageDown = 81;
inline constexpr std::uint8_t Insert = 82;
inline constexpr std::uint8_t Delete = 83;
}  // namespace scan

class Keyboard {
 public:
  void Push(KeyRead key) { keys_.push_back(std::move(key)); }
  bool Empty() const { return keys_.empty(); }
  KeyRead Pop() {
    if (keys_.empty()) return {};
    KeyRead key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<KeyRead> keys_;
};

}  // namespace magazin
