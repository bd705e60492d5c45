// The language run-time's error report: a failure the program does not test for ends the run.
#pragma once

namespace magazin {

class Machine;

namespace error {
inline constexpr int IllegalFunctionCall = 5;  // an argument out of range for a text operation
inline constexpr int Overflow = 6;             // a value too large for a byte
inline constexpr int FileNotFound = 53;
inline constexpr int InputPastEnd = 62;
}  // namespace error

// Prints "Error N at pgm-ctr: P" on a new line of the console in colour 7 on 0 and ends the
// program as a normal end does, without resetting the display.
[[noreturn]] void RunTimeError(Machine& machine, int error_number, int code_position);

}  // namespace magazin
