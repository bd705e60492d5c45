// The help screen: the keys and the mouse, those of the menu and the article and the ones added
// to them, over the whole screen but its title bar until a key or a click comes.
#pragma once

#include "platform/keyboard.h"

namespace magazin {

struct Program;

// F1 and `?`, which the menu, the article and the shelf otherwise ignore.
bool IsHelpKey(const KeyRead& key);

// Shows the help and returns once a key or a click has come (taken by the help, not passed on),
// with every cell of the screen as it was at the call. The mouse pointer must be hidden at the
// call and is hidden on return.
void ShowHelp(Program& program);

}  // namespace magazin
