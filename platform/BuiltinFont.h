#pragma once
// A fixed-width 8 by 8 pixel bitmap font drawn into the program; needs no files.
// Cell height 8, baseline on row 6, advance 8, printable ASCII (32..126); other
// codes show as a box.

#include "platform/Font.h"

namespace platform {

// The one shared instance; it lives for the whole program.
const Font& BuiltinFont();

} // namespace platform
