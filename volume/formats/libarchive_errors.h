// What libarchive's English error text says of an entry, in the words of magazin's messages.
#pragma once

#include <string>

namespace magazin {

// When the first bytes of an entry could not be unpacked because libarchive has no unpacker for
// its method, what the message says of it ("mit dem Verfahren Implode"); else empty. `error` is
// libarchive's error text, or null.
std::string UnreadableMethod(const char* error);

}  // namespace magazin
