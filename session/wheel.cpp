// The mouse wheel as the reader's keys, for every host that has a wheel.
#include "session/wheel.h"

#include "program/core/look.h"

namespace magazin {

std::vector<KeyRead> WheelKeys(const Machine& machine, bool toward_end) {
  if (look::ShowsHelp(machine.video)) return {};
  const int count = look::ShowsViewer(machine.video) ? WheelArticleLines : 1;
  return std::vector<KeyRead>(static_cast<std::size_t>(count), ExtendedKey(toward_end ? scan::Down : scan::Up));
}

}  // namespace magazin
