#pragma once
// Inside the window layer: what shows windows. The SDL presenter shows them on the
// display; the null presenter keeps them off-screen. Exactly one serves the program,
// chosen at the first window.

#include <memory>
#include <string_view>

namespace platform {

class Window;

class Presenter {
  public:
    virtual ~Presenter() = default;
    // Gives the window a place on the display; false when the display refuses it.
    virtual bool Open(Window& window) = 0;
    virtual void Close(Window& window) = 0;
    virtual void SetTitle(Window& window, std::string_view title) = 0;
    // Shows the window's bitmap as it is now.
    virtual void Show(Window& window) = 0;
    // Handles pending events (uncovering, moving, closing, keys) of all windows.
    virtual void HandleEvents() = 0;
    virtual bool OnDisplay() const = 0;
    // Refresh rate of the display in Hz, 0 when unknown.
    virtual int RefreshRate() const = 0;
    // Size of the display, or 0 by 0 without one.
    virtual void DisplaySize(int& width, int& height) const = 0;
};

// The presenter serving this program.
Presenter& ThePresenter();

// Null when the program has no display.
std::unique_ptr<Presenter> MakeSdlPresenter();
std::unique_ptr<Presenter> MakeNullPresenter();

} // namespace platform
