#pragma once
// Debug windows: small windows of text lines that the debugging module writes into. The
// module keeps the bookkeeping (which window, which line, when to clear); a window only
// opens, clears, draws text and closes.
//
// Unless an opener is installed, windows are real windows when there is a display
// (DisplayDebugWindow.h) and otherwise stand-ins on the error output: each row of text drawn at one
// height becomes one line there when the window is flushed (or when drawing moves to another
// height); clearing writes nothing.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct DebugWindowSpec {
    std::string title;
    int left, top, width, height;
    int textPen, backgroundPen; // Pens of the shared colour map.
};

// The area inside the window borders, in window coordinates.
struct DebugWindowInner {
    int left, top, right, bottom;
};

class DebugWindow {
  public:
    virtual ~DebugWindow() = default; // Closes the window.
    virtual DebugWindowInner Inner() const = 0;
    // Fills the inner area with the background pen.
    virtual void Clear() = 0;
    // Draws the text in the text pen on the background pen, its baseline at (x, y).
    virtual void Text(int x, int y, std::string_view text) = 0;
    // Makes what was drawn so far visible.
    virtual void Flush() = 0;
};

// Opens a window with a drag bar and a depth gadget, no size or close gadget, without
// activating it; null when it cannot be opened.
using DebugWindowOpener = std::function<std::unique_ptr<DebugWindow>(const DebugWindowSpec&)>;

// Installs the opener (an empty function restores the error-output stand-in) and
// returns the one installed before.
DebugWindowOpener SetDebugWindowOpener(DebugWindowOpener opener);

std::unique_ptr<DebugWindow> OpenDebugWindow(const DebugWindowSpec& spec);

} // namespace platform
