#pragma once
// Debug windows as real windows: text in the built-in font, in the text pen on the
// background pen, inside the window borders.

#include "platform/DebugWindow.h"

#include <memory>

namespace platform {

// Opens the window the spec describes (with a drag bar and a depth gadget, not
// activated); null when it cannot be opened.
std::unique_ptr<DebugWindow> OpenDisplayDebugWindow(const DebugWindowSpec& spec);

} // namespace platform
