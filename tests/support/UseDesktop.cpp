// Linked into every test program: the desktop services are installed before main, as the
// programs that show windows, message boxes or outline text install them first thing, so
// tests see the platform those programs see.
#include "platform/FreeTypeFont.h"
#include "platform/SdlDisplay.h"

namespace {

[[maybe_unused]] const bool installed =
    (platform::UseSdlDisplay(), platform::UseFreeTypeFaces(), true);

} // namespace
