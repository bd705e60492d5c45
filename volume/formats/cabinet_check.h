// A cabinet (CAB) checked before libarchive is let at it.
#pragma once

#include "volume/byte_source.h"

namespace magazin {

// Whether the data blocks of a cabinet (CAB) lie within the file and keep the format's sizes.
// libarchive 3.6 dereferences a null block when it passes over a block it could not read (a block
// cut off, or one claiming more than a block holds), so such a cabinet is never handed to it.
// The cabinet is the first "MSCF" header in the range libarchive looks in.
bool CabinetBlocksSound(ByteSource& source);

}  // namespace magazin
