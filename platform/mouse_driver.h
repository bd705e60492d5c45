// The DOS mouse driver behind INT 33h, with its software text pointer.
#pragma once

#include <cstdint>

namespace magazin {

struct MouseRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Button word bits, as function 3 reports them in BX.
inline constexpr std::uint16_t LeftButton = 1;
inline constexpr std::uint16_t RightButton = 2;
inline constexpr std::uint16_t MiddleButton = 4;

inline constexpr int DriverUnitsPerCell = 8;

// The INT 33h functions the driver knows, by their number in AX.
namespace mouse_function {
inline constexpr std::uint16_t Reset = 0x00;        // reset and status
inline constexpr std::uint16_t Show = 0x01;         // show the pointer
inline constexpr std::uint16_t Hide = 0x02;         // hide the pointer
inline constexpr std::uint16_t State = 0x03;        // position and buttons
inline constexpr std::uint16_t SetPosition = 0x04;  // set the pointer's position
inline constexpr std::uint16_t ColumnRange = 0x07;  // horizontal range
inline constexpr std::uint16_t RowRange = 0x08;     // vertical range
inline constexpr std::uint16_t TextPointer = 0x0A;  // define the text pointer
}  // namespace mouse_function

class MouseDriver {
 public:
  explicit MouseDriver(bool installed) : installed_(installed) {}

  bool Installed() const { return installed_; }

  // One INT 33h call with the function number in AX, one of mouse_function.
  void Int33(MouseRegisters& regs);

  // What the host reports of the physical mouse. The position is held in the current ranges.
  void MoveTo(int x_driver, int y_driver);
  void SetButtons(std::uint16_t buttons) { buttons_ = buttons; }

  std::uint16_t Buttons() const { return buttons_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int MinX() const { return min_x_; }
  int MaxX() const { return max_x_; }
  int MinY() const { return min_y_; }
  int MaxY() const { return max_y_; }
  // The pointer is shown while the show counter is 0; a reset leaves it at -1 (hidden).
  bool PointerShown() const { return installed_ && show_count_ == 0; }
  // The software text pointer: the cell under it shows (cell word AND screen mask) XOR pointer mask.
  std::uint16_t ScreenMask() const { return screen_mask_; }
  std::uint16_t PointerMask() const { return pointer_mask_; }
  std::uint64_t Changes() const { return changes_; }

 private:
  void Reset(MouseRegisters& regs);
  void SetRange(int& low, int& high, int minimum, int maximum);

  bool installed_;
  int x_ = 0, y_ = 0;
  int min_x_ = 0, max_x_ = 639;
  int min_y_ = 0, max_y_ = 199;
  std::uint16_t buttons_ = 0;
  int show_count_ = -1;
  std::uint16_t screen_mask_ = 0x77FF;
  std::uint16_t pointer_mask_ = 0x7700;
  std::uint64_t changes_ = 0;
};

}  // namespace magazin
