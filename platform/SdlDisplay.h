#pragma once
// The display driver of the desktop: SDL2's video subsystem, started when the session names
// an X11 or Wayland display, its message boxes and its window presenter.

#include "platform/Display.h"

namespace platform {

const DisplayDriver& SdlDisplayDriver();

} // namespace platform
