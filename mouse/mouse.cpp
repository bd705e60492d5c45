// The program's thin layer over the INT 33h mouse driver, in text cells counted from 1.
#include "mouse/mouse.h"

#include "app/program.h"
#include "platform/machine.h"

namespace magazin {

namespace {

MouseRegisters Call(Program& program, std::uint16_t function, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
  MouseRegisters regs{function, bx, cx, dx};
  program.machine.Int33(regs);
  return regs;
}

}  // namespace

void MouseInit(Program& program) {
  program.MousePresent = static_cast<std::int16_t>(Call(program, 0x00).ax);
  if (program.MousePresent == 0) return;
  Call(program, 0x07, 0, 0, 632);  // columns 1 to 80
  Call(program, 0x08, 0, 0, 216);  // rows 1 to 28
  Call(program, 0x0A, 0, PointerScreenMask, PointerCursorMask);
  program.LastButtons = 0;
  Call(program, 0x04, 0, 7, 20);   // row 3, column 1
}

void MouseShow(Program& program) {
  if (program.MousePresent != 0) Call(program, 0x01);
}

void MouseHide(Program& program) {
  if (program.MousePresent != 0) Call(program, 0x02);
}

std::uint16_t MouseState(Program& program) {
  if (program.MousePresent == 0) return 0;
  MouseRegisters regs = Call(program, 0x03);
  program.LastButtons = regs.bx;
  program.MouseRow = static_cast<std::int16_t>(regs.dx / 8 + 1);
  program.MouseColumn = static_cast<std::int16_t>(regs.cx / 8 + 1);
  return regs.bx;
}

void MouseWaitRelease(Program& program) {
  if (program.MousePresent == 0) return;
  // The button word is a signed integer in the original: only a positive one is waited for.
  while (static_cast<std::int16_t>(program.LastButtons) > 0) {
    program.LastButtons = Call(program, 0x03).bx;
  }
}

}  // namespace magazin
