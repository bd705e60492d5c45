// What every host does around a run: the machine built for the issue, the run, the end printed.
#pragma once

#include <string>

#include "platform/machine.h"

namespace magazin {

// The machine for an issue directory, with the host's environment variables and the program's
// path as DOS would give it (from argv[0], so a link named HEFT12 reads HEFT12.INI).
MachineConfig MakeMachineConfig(const std::string& issue_directory, const std::string& argv0, bool mouse);

// An empty result when the directory is there, else the German message.
std::string CheckIssueDirectory(const std::string& issue_directory);

// Runs the program on the machine until it ends, and gives back the status.
int RunProgramOn(Machine& machine);

// Prints what the program wrote on the console, in UTF-8: on standard output after leaving,
// on standard error after an error.
void PrintConsole(const Machine& machine, int status);

}  // namespace magazin
