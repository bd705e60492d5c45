// The DOS mouse driver behind INT 33h, with its software text pointer.
#include "platform/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace magazin {

void MouseDriver::Int33(MouseRegisters& regs) {
  // Without a driver the interrupt vector is empty and the program does not call it.
  if (!installed_) return;
  switch (regs.ax) {
    case 0x00:  // reset and status
      Reset(regs);
      break;
    case 0x01:  // show pointer
      if (show_count_ < 0) ++show_count_;
      ++changes_;
      break;
    case 0x02:  // hide pointer
      --show_count_;
      ++changes_;
      break;
    case 0x03:  // position and buttons
      regs.bx = buttons_;
      regs.cx = static_cast<std::uint16_t>(x_);
      regs.dx = static_cast<std::uint16_t>(y_);
      break;
    case 0x04:  // set pointer position
      MoveTo(static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      break;
    case 0x07:  // horizontal range
      SetRange(min_x_, max_x_, static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      MoveTo(x_, y_);
      break;
    case 0x08:  // vertical range
      SetRange(min_y_, max_y_, static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      MoveTo(x_, y_);
      break;
    case 0x0A:  // define text pointer; BX = 0 asks for the software pointer
      if (regs.bx == 0) {
        screen_mask_ = regs.cx;
        pointer_mask_ = regs.dx;
        ++changes_;
      }
      break;
    default:
      break;
  }
}

void MouseDriver::MoveTo(int x_driver, int y_driver) {
  int x = std::clamp(x_driver, min_x_, max_x_);
  int y = std::clamp(y_driver, min_y_, max_y_);
  if (x != x_ || y != y_) ++changes_;
  x_ = x;
  y_ = y;
}

void MouseDriver::Reset(MouseRegisters& regs) {
  // The ranges of an 80 x 25 text screen, the pointer hidden in its middle, the default masks.
  min_x_ = 0;
  max_x_ = 639;
  min_y_ = 0;
  max_y_ = 199;
  x_ = 320;
  y_ = 96;
  show_count_ = -1;
  screen_mask_ = 0x77FF;
  pointer_mask_ = 0x7700;
  ++changes_;
  regs.ax = 0xFFFF;
  regs.bx = 2;  // two buttons
}

void MouseDriver::SetRange(int& low, int& high, int minimum, int maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  low = minimum;
  high = maximum;
}

}  // namespace magazin
