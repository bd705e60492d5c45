// What the program printed on its console, and the reader's own text, written out after the run.
#pragma once

#include <string>
#include <string_view>

namespace magazin {

class Machine;

// Writes the bytes to standard output and flushes it. Empty when they were written, else the
// German message (without the program's name) saying why standard output could not take them.
// A terminal that has hung up is no failure: nobody is left to read it.
std::string WriteStandardOutput(std::string_view bytes);

// Prints what the program wrote on the console, in the locale's character set: on standard
// output after leaving, on standard error after an error. Empty when it was written, else the
// German message (without the program's name) saying why standard output could not take it.
std::string PrintConsole(const Machine& machine, int status);

}  // namespace magazin
