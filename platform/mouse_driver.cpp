// The DOS mouse driver behind INT 33h, with its software text pointer.
#include "platform/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace magazin {

void MouseDriver::Int33(MouseRegisters& regs) {
  // Without a driver the interrupt vector is empty and the program does not call it.
  if (!installed_) return;
  switch (regs.ax) {
    case mouse_function::Reset:
      Reset(regs);
      break;
    case mouse_function::Show:
      if (show_count_ < 0) ++show_count_;
      ++changes_;
      break;
    case mouse_function::Hide:
      --show_count_;
      ++changes_;
      break;
    case mouse_function::State:
      regs.bx = buttons_;
      regs.cx = static_cast<std::uint16_t>(x_);
      regs.dx = static_cast<std::uint16_t>(y_);
      break;
    case mouse_function::SetPosition:
      MoveTo(static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      break;
    case mouse_function::ColumnRange:
      SetRange(min_x_, max_x_, static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      MoveTo(x_, y_);
      break;
    case mouse_function::RowRange:
      SetRange(min_y_, max_y_, static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      MoveTo(x_, y_);
      break;
    case mouse_function::TextPointer:  // BX = 0 asks for the software pointer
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
