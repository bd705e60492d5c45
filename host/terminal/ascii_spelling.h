// German's own letters on an ASCII terminal spelled as German writes them without: ä as ae,
// ß as ss, as the exit line and every message spell them.
#pragma once

#include "host/terminal/screen_frame.h"

namespace magazin {

// The frame with each umlaut and ß of its rows as two letters, the one more column taken from
// the next run of two or more blanks of one attribute after it (or a blank in the last column),
// the cells between moved one to the right. A row where that run does not come before a frame
// piece, a block or a symbol, which must stay in its column, is left as it is.
void SpellOutForAscii(ScreenFrame& frame);

}  // namespace magazin
