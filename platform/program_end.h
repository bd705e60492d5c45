// The one way a run ends: unwound to main, which lets the host restore itself, then prints.
#pragma once

namespace magazin {

// Exit statuses of the program.
inline constexpr int ExitLeft = 0;           // the reader left, or a headless run stopped
inline constexpr int ExitIssueError = 1;     // no contents file, or a format error in it
inline constexpr int ExitUsage = 2;          // bad command line or event list
inline constexpr int ExitRunTimeError = 3;   // the run-time error report
inline constexpr int ExitInternalError = 4;  // a fault of magazin's own: anything else that ends a run

// Thrown by the DOS program end (and by a host that stops a run). What the program printed on
// the console is in the machine's console transcript; main writes it out after the host has
// restored the terminal or window.
struct ProgramEnd {
  int status = ExitLeft;
  // For the run-time error report: its error number and code position; 0 otherwise.
  int error_number = 0;
  int code_position = 0;
  // Set by the DOS program end: the program ended itself. A host that stops a run (its events
  // used up, Ctrl-C) leaves it unset, so that a shelf does not take that for the reader leaving
  // an issue.
  bool by_program = false;
};

}  // namespace magazin
