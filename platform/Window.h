#pragma once
// Windows on public screens. Every window keeps its whole content (borders included)
// in an off-screen bitmap of its outer size, drawn through its raster port; position
// (0, 0) of the raster port is the window's top-left outer corner. With a display a
// real window shows that bitmap (pens turned into colours through the screen's colour
// map) whenever it changed; without one the window exists off-screen only and
// everything else works alike.
//
// A block copy into a window shows it at once; other drawing shows when the window is
// refreshed: by RefreshWindows, which also handles the window events (uncovering,
// moving, closing, Escape) and which WaitTOF and the task-signal wait hook call while
// the program waits. Closing a window or pressing Escape in it sets the break signal.
// Only the thread that opened the first window shows windows.

#include "platform/Bitmap.h"
#include "platform/ColorMap.h"
#include "platform/RasterPort.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A screen that windows open on: its size, title bar and shared colour map.
class PublicScreen {
  public:
    PublicScreen(std::string name, int width, int height);

    const std::string& Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    ColorMap& GetColorMap() { return colorMap_; }
    const ColorMap& GetColorMap() const { return colorMap_; }
    // ShowTitle: whether the screen's title bar shows (backdrop windows hide it).
    void ShowTitle(bool show) { titleShown_ = show; }
    bool TitleShown() const { return titleShown_; }

  private:
    std::string name_;
    int width_;
    int height_;
    ColorMap colorMap_;
    bool titleShown_ = true;
};

// The default public screen ("Workbench"): the display's size when there is a display,
// 1024 by 768 otherwise. It lives for the whole program.
PublicScreen& DefaultPublicScreen();
// LockPubScreen: the public screen of that name ("" or "Workbench" for the default),
// or null when there is none. Unlock gives the lock back.
PublicScreen* LockPubScreen(std::string_view name);
void UnlockPubScreen(PublicScreen* screen);

// What OpenWindow needs (the window description).
struct NewWindow {
    int left = 0;
    int top = 0;
    int width = 0; // outer size, borders included
    int height = 0;
    std::string title; // empty: no title
    bool closeGadget = false;
    bool sizeGadget = false;
    bool depthGadget = false;
    bool dragBar = false;
    bool backdrop = false; // borderless; the gadget options are ignored
    bool activate = false;
    int minWidth = 160; // limits of the size gadget only
    int minHeight = 30;
    PublicScreen* screen = nullptr; // null: the default public screen
};

class Window {
  public:
    // Border width of every window but backdrop windows (which have none).
    static constexpr int BorderSize = 5;

    // OpenWindow: null when the size is below 1 or above Bitmap::MaxSize, or when the
    // display refuses the window. The bitmap starts in pen 0 with a one-pixel outline
    // in pen 1 along its outer edge (none for backdrop windows).
    static std::unique_ptr<Window> Open(const NewWindow& description);
    ~Window(); // CloseWindow
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    RasterPort& RPort() { return rastPort_; }
    Bitmap& GetBitMap() { return bitmap_; }
    PublicScreen& WScreen() { return *screen_; }
    // ViewPortAddress(...)->ColorMap: the colour map of the window's screen.
    ColorMap& GetColorMap() { return screen_->GetColorMap(); }

    int LeftEdge() const { return left_; }
    int TopEdge() const { return top_; }
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    int BorderLeft() const { return border_; }
    int BorderTop() const { return border_; }
    int BorderRight() const { return border_; }
    int BorderBottom() const { return border_; }

    // SetWindowTitles: the window's title; the screen's title is left alone.
    void SetTitle(std::string_view title);
    const std::string& Title() const { return title_; }
    const NewWindow& Description() const { return description_; }

    // Whether a real window shows this one (false without a display).
    bool OnDisplay() const;
    // Shows the bitmap now if it changed since it was last shown.
    void Update();

    // The presenter reports where the user moved the window.
    void MovedTo(int left, int top) {
        left_ = left;
        top_ = top;
    }
    // The bitmap's change count and colour map's change count when it was last shown.
    uint64_t shownChanges = ~uint64_t{0};
    uint64_t shownColors = ~uint64_t{0};

  private:
    explicit Window(const NewWindow& description, PublicScreen& screen);

    NewWindow description_;
    PublicScreen* screen_;
    std::string title_;
    int left_;
    int top_;
    int border_;
    Bitmap bitmap_;
    RasterPort rastPort_;
};

// Shows every changed window and handles pending window events. Cheap when nothing
// happened; safe to call without a display and without windows.
void RefreshWindows();

// Whether windows are shown on a display (false: off-screen only).
bool WindowsOnDisplay();

} // namespace platform
