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

// Where in the program a run-time error arose, shown as its "pgm-ctr". Each place that can fail
// has its own number, so a report tells which it was.
namespace pgm_ctr {
inline constexpr int ReadIssueTitle = 1210;
inline constexpr int ReadFirstEntry = 1240;
inline constexpr int ReadEntry = 1290;
inline constexpr int OpenContentsFile = 1200;
inline constexpr int OpenFileId = 1110;
inline constexpr int ReadFileId = 1130;
inline constexpr int OpenArticle = 2110;
inline constexpr int ReadArticle = 2130;
inline constexpr int FrameEdge = 3210;
inline constexpr int ColouredTextAttribute = 3110;
inline constexpr int PaintAttributeValue = 3150;
}  // namespace pgm_ctr

// Prints "Error N at pgm-ctr: P" on a new line of the console in colour 7 on 0 and ends the
// program as a normal end does, without resetting the display.
[[noreturn]] void RunTimeError(Machine& machine, int error_number, int code_position);

}  // namespace magazin
