#pragma once
// The one place where SDL's video subsystem is started: whether a display (an X11 or
// Wayland session that SDL can open) is there, and modal message boxes on it. The window
// presenter uses the same start-up.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// True when DISPLAY or WAYLAND_DISPLAY is set and SDL's video subsystem starts. The
// first call tries (once for the program's life); later calls give the same answer.
bool DisplayAvailable();

// For programs that work without a display whatever the session offers (batch exports):
// from now on DisplayAvailable reports false, so windows stay off-screen and no message
// box opens. Call it before the first window.
void ForgoDisplay();

// Stops SDL's video subsystem if it was started; DisplayAvailable then reports false.
void ShutdownDisplay();

// Shows a modal message box with the title, the text and the buttons from left to right;
// Return chooses the leftmost button, Escape (or closing the box) the rightmost. Returns
// the index of the chosen button, or nothing when no box can be shown.
std::optional<size_t> ShowDisplayMessageBox(std::string_view title, std::string_view text,
                                            std::span<const std::string> buttons);

} // namespace platform
