#pragma once
// Whether a display is there, and modal message boxes on it. A display comes from a driver
// that the desktop library installs (platform/SdlDisplay.h: SDL2's video subsystem on an X11
// or Wayland session); without one there is no display, windows stay off-screen and
// requesters answer without a box. The window presenter of a display comes from the same
// driver.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class Presenter;

// What a display driver does. Start is called at most once (by the first DisplayAvailable)
// and says whether the display can be used; the others are called only after a Start that
// said so.
struct DisplayDriver {
    bool (*start)();
    void (*stop)();
    // The box of ShowDisplayMessageBox; nothing when it cannot be shown.
    std::optional<size_t> (*messageBox)(std::string_view title, std::string_view text,
                                        std::span<const std::string> buttons);
    // The presenter that shows windows on the display; null when it cannot.
    std::unique_ptr<Presenter> (*makePresenter)();
};

// Installs the driver; call it before the first window, requester or DisplayAvailable.
void InstallDisplayDriver(const DisplayDriver& driver);

// True when a driver is installed and its display starts. The first call tries (once for
// the program's life); later calls give the same answer.
bool DisplayAvailable();

// For programs that work without a display whatever the session offers (batch exports):
// from now on DisplayAvailable reports false, so windows stay off-screen and no message
// box opens. Call it before the first window.
void ForgoDisplay();

// Stops the display if it was started; DisplayAvailable then reports false.
void ShutdownDisplay();

// Shows a modal message box with the title, the text and the buttons from left to right;
// Return chooses the leftmost button, Escape (or closing the box) the rightmost. Returns
// the index of the chosen button, or nothing when no box can be shown.
std::optional<size_t> ShowDisplayMessageBox(std::string_view title, std::string_view text,
                                            std::span<const std::string> buttons);

// The display's presenter for the window layer; null without a display.
std::unique_ptr<Presenter> MakeDisplayPresenter();

} // namespace platform
