// The mouse wheel as the reader's keys, for every host that has a wheel.
#pragma once

#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"

namespace magazin {

// Lines an article scrolls for one notch of the wheel; the menu moves its selection by one.
inline constexpr int WheelArticleLines = 3;

// The keys one notch of the mouse wheel stands for on the screen the machine shows now:
// Up keys (or Down keys when toward_end), three over an article, one over the menu, none over
// the help, which has nothing to scroll and leaves only on a key or a click.
std::vector<KeyRead> WheelKeys(const Machine& machine, bool toward_end);

}  // namespace magazin
