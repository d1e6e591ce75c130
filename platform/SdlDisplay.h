#pragma once
// The display driver of the desktop: SDL2's video subsystem, started when the session names
// an X11 or Wayland display, its message boxes and its window presenter. A program that
// shows windows or message boxes installs it first thing in main.

#include "platform/Display.h"

namespace platform {

const DisplayDriver& SdlDisplayDriver();

// Installs SdlDisplayDriver (InstallDisplayDriver).
void UseSdlDisplay();

} // namespace platform
