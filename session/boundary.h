// The session's one exception boundary: the program's own ends are its status, anything else
// that escapes a run is an internal error.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/program_end.h"

namespace magazin {

// How a step of a run ended.
struct StepEnd {
  // The program's own end, when the step ended by one (leaving, an error, the run-time error).
  std::optional<ProgramEnd> end;
  // When anything else escaped (a std::exception, say bad_alloc): what it said.
  std::optional<std::string> internal_error;
};

// Runs `step` inside the boundary.
StepEnd RunBounded(const std::function<void()>& step);

// The line an internal error is told by on standard error (status ExitInternalError).
std::string InternalErrorMessage(const std::string& what);

}  // namespace magazin
