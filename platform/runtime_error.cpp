// The language run-time's error report: a failure the program does not test for ends the run.
#include "platform/runtime_error.h"

#include <string>

#include "platform/machine.h"
#include "platform/program_end.h"

namespace magazin {

void RunTimeError(Machine& machine, int error_number, int code_position) {
  if (machine.bios.CursorColumn() != 0) machine.ConsoleNewLine();
  machine.ConsoleSetColour(0x07);
  machine.ConsoleWrite("Error " + std::to_string(error_number) + " at pgm-ctr: " + std::to_string(code_position));
  machine.ConsoleNewLine();
  machine.Terminate({ExitRunTimeError, error_number, code_position});
}

}  // namespace magazin
