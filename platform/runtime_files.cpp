// The language run-time's text files: DOS files with the run-time error report on failure.
#include "platform/runtime_files.h"

#include "platform/machine.h"
#include "platform/runtime_error.h"

namespace magazin {

// Puts the run-time error report between the program and machine.dos: a nonzero code from opening,
// or a read status other than Ok, goes to RunTimeError, which prints it and throws ProgramEnd.
// Callers therefore get no failure code to test.
void OpenForInput(Machine& machine, std::string_view name, int code_position) {
  int failure = machine.dos.OpenText(name);
  if (failure != 0) RunTimeError(machine, failure, code_position);
}

namespace {

// RunTimeError never returns, so the cases need no break and a caller goes on only after Ok.
void Check(Machine& machine, TextFile::Status status, int code_position) {
  switch (status) {
    case TextFile::Status::Ok:
      return;
    case TextFile::Status::PastEnd:
      RunTimeError(machine, error::InputPastEnd, code_position);
    case TextFile::Status::ReadError:
      RunTimeError(machine, Dos::DeviceIoError, code_position);
  }
}

}  // namespace

bool EndOfText(Machine& machine) { return machine.dos.AtEnd() && !machine.dos.ReadFailed(); }

std::string ReadTextLine(Machine& machine, int code_position, std::size_t keep) {
  std::string line;
  Check(machine, machine.dos.ReadLine(line, keep), code_position);
  return line;
}

void ReadTextLines(Machine& machine, int code_position, std::size_t keep, std::size_t most,
                   const std::function<void(std::string_view)>& take) {
  TextFile::Status status = TextFile::Status::Ok;
  machine.dos.ReadLines(keep, most, take, status);
  // Checked last, so lines read before a failure have already reached `take`. TextFile::ReadLines
  // leaves Ok at the end of the text, so running out is not error 62.
  Check(machine, status, code_position);
}

void ReadTextLine(Machine& machine, int code_position, LineSink& sink) {
  // On a failed read the sink may already hold the line's first pieces.
  Check(machine, machine.dos.ReadLine(sink), code_position);
}

void SkipBlankLines(Machine& machine) { machine.dos.SkipBlankLines(); }

void CloseAllFiles(Machine& machine) { machine.dos.CloseAll(); }

}  // namespace magazin
