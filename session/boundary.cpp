// The session's one exception boundary.
#include "session/boundary.h"

#include <exception>

namespace magazin {

// Runs the step and turns whatever it throws into a StepEnd, whose fields both stay empty on a
// normal return; ProgramEnd is caught ahead of the general handlers.
StepEnd RunBounded(const std::function<void()>& step) {
  StepEnd ended;
  try {
    step();
  } catch (const ProgramEnd& end) {
    ended.end = end;
  } catch (const std::exception& failure) {
    ended.internal_error = failure.what();
  } catch (...) {
    ended.internal_error = "unbekannte Ausnahme";
  }
  return ended;
}

std::string InternalErrorMessage(const std::string& what) { return "magazin: Interner Fehler: " + what + "\n"; }

}  // namespace magazin
