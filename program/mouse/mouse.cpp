// The program's thin layer over the INT 33h mouse driver, in text cells counted from 1.
#include "program/mouse/mouse.h"

#include "program/core/look.h"
#include "program/core/program_state.h"
#include "platform/machine.h"

namespace magazin {

namespace {

MouseRegisters Call(Program& program, std::uint16_t function, std::uint16_t bx = 0, std::uint16_t cx = 0,
                    std::uint16_t dx = 0) {
  MouseRegisters regs{function, bx, cx, dx};
  program.machine.Int33(regs);
  return regs;
}

// The driver's unit for the left edge of a cell counted from 1.
constexpr std::uint16_t DriverUnits(int cell) { return static_cast<std::uint16_t>((cell - 1) * DriverUnitsPerCell); }

}  // namespace

void MouseInit(Program& program) {
  program.MousePresent = static_cast<std::int16_t>(Call(program, mouse_function::Reset).ax);
  if (program.MousePresent == 0) return;
  Call(program, mouse_function::ColumnRange, 0, 0, DriverUnits(ScreenColumns));  // columns 1 to 80
  Call(program, mouse_function::RowRange, 0, 0, DriverUnits(ScreenRows));        // rows 1 to 28
  Call(program, mouse_function::TextPointer, 0, look::PointerScreenMask, look::PointerCursorMask);
  program.LastButtons = 0;
  Call(program, mouse_function::SetPosition, 0, look::PointerStartX, look::PointerStartY);
}

void MouseShow(Program& program) {
  if (program.MousePresent != 0) Call(program, mouse_function::Show);
}

void MouseHide(Program& program) {
  if (program.MousePresent != 0) Call(program, mouse_function::Hide);
}

std::uint16_t MouseState(Program& program) {
  if (program.MousePresent == 0) return 0;
  MouseRegisters regs = Call(program, mouse_function::State);
  program.LastButtons = regs.bx;
  program.MouseRow = static_cast<std::int16_t>(regs.dx / DriverUnitsPerCell + 1);
  program.MouseColumn = static_cast<std::int16_t>(regs.cx / DriverUnitsPerCell + 1);
  return regs.bx;
}

void MouseWaitRelease(Program& program) {
  if (program.MousePresent == 0) return;
  // The button word is a signed integer in the original: only a positive one is waited for.
  while (static_cast<std::int16_t>(program.LastButtons) > 0) {
    program.LastButtons = Call(program, mouse_function::State).bx;
  }
}

WaitedInput WaitForInput(Program& program) {
  MouseShow(program);
  MouseWaitRelease(program);
  WaitedInput input;
  // Every round asks both, the key read first, even when it brought a key.
  while (input.key.empty() && input.buttons == 0) {
    input.key = program.machine.ReadKey();
    input.buttons = MouseState(program);
  }
  MouseHide(program);
  return input;
}

}  // namespace magazin
