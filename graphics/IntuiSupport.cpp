/*
 * Keeps two fixed tables that turn small numbers into windows and screens, and decides for each
 * entry whether closing it also deletes the object behind it. An entry goes from free to reserved,
 * may collect a description while reserved, and becomes open once its pointer is set; the creating
 * calls consume the description. A failed opening puts the entry back to free, so the caller has
 * to reserve again. The tables are shared state with no locking, and closing a screen reaches into
 * the window table as well.
 */
#include "graphics/IntuiSupport.h"

#include "support/Assertions.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace IntuiSupport {

namespace {

// One slot of the window table. The window is held by a raw pointer because it may belong to
// someone else; winFlags tells CloseWindow whether to delete it. The title copy and the
// description are owned by the entry and go when it is overwritten.
struct WindowEntry {
    platform::Window* winPtr = nullptr;
    std::unique_ptr<std::string> titleCopy;
    std::unique_ptr<platform::NewWindow> newWindow;
    uint32_t winFlags = 0;
    bool reserved = false;
};

// Same scheme as WindowEntry. The sizes in NewScreen are the ones CreateScreen falls back on when
// no description was prepared.
struct ScreenEntry {
    platform::PublicScreen* scrPtr = nullptr;
    std::unique_ptr<std::string> titleCopy;
    struct NewScreen {
        int32_t width = 640;
        int32_t height = 480;
        std::string name;
        std::string fontName;
        int32_t fontHeight = 0;
    };
    std::unique_ptr<NewScreen> newScreen;
    uint32_t scrFlags = 0;
    bool reserved = false;
};

// Index 0 is unused so that numbers index the tables directly.
std::array<WindowEntry, MaxWindows + 1> windows;
std::array<ScreenEntry, MaxScreens + 1> screens;

bool ValidWindow(int32_t num) {
    return num >= 1 && num <= MaxWindows;
}
bool ValidScreen(int32_t num) {
    return num >= 1 && num <= MaxScreens;
}

// Assigning a fresh entry frees the title copy and the description and clears the reservation, but
// does not delete the window. CloseWindow therefore deletes an owned window before it calls this.
void ReleaseWindowNum(int32_t num) {
    windows[static_cast<size_t>(num)] = WindowEntry{};
}

// Gives the entry only while a description is waiting, that is after InitNewWindow and before
// CreateWindow. The range test stands first so that a bad number never indexes the table.
WindowEntry& PreparedWindow(int32_t num) {
    Assertions::Assert(ValidWindow(num) && windows[static_cast<size_t>(num)].newWindow != nullptr,
                       "NO NewWindow ALLOCATED");
    return windows[static_cast<size_t>(num)];
}

ScreenEntry& PreparedScreen(int32_t num) {
    Assertions::Assert(ValidScreen(num) && screens[static_cast<size_t>(num)].newScreen != nullptr,
                       "NO NewScreen ALLOCATED");
    return screens[static_cast<size_t>(num)];
}

// Reserves the lowest free number of a table (entry 0 is never used) with a fresh entry;
// num is 0 and error true when every number is taken.
template <typename Entry, size_t Size>
void ReserveNum(std::array<Entry, Size>& table, int32_t& num, bool& error) {
    // With 1 and 2 taken the result is 3; once 1 is closed, the next request gets 1 again, so a
    // number kept after closing may come to mean another window or screen.
    for (size_t n = 1; n < Size; ++n) {
        if (!table[n].reserved) {
            table[n] = Entry{};
            table[n].reserved = true;
            num = static_cast<int32_t>(n);
            error = false;
            return;
        }
    }
    num = 0;
    error = true;
}

} // namespace

// Only resets the entries and closes nothing: a window or screen still in the tables would be
// forgotten, not deleted. Term does the closing.
void Init() {
    for (WindowEntry& e : windows) e = WindowEntry{};
    for (ScreenEntry& e : screens) e = ScreenEntry{};
}

// Windows go before screens, since an open window uses its screen. Free numbers are harmless here,
// because the close functions do nothing for an entry that is neither open nor reserved.
void Term() {
    for (int32_t num = 1; num <= MaxWindows; ++num) CloseWindow(num);
    for (int32_t num = 1; num <= MaxScreens; ++num) CloseScreen(num);
}

void GetWindowNum(int32_t& num, bool& error) {
    ReserveNum(windows, num, error);
}

void InitNewWindow(int32_t num, int32_t x, int32_t y, int32_t width, int32_t height, bool& error) {
    // The range test has to come first, as the later tests index the table. A refused call leaves
    // an earlier description in place, while a successful one replaces it, gadget settings
    // included.
    error = !ValidWindow(num) || !windows[static_cast<size_t>(num)].reserved ||
            windows[static_cast<size_t>(num)].winPtr != nullptr;
    if (error) return;
    auto description = std::make_unique<platform::NewWindow>();
    description->left = x;
    description->top = y;
    description->width = width;
    description->height = height;
    windows[static_cast<size_t>(num)].newWindow = std::move(description);
}

void SetNewWindowGadgets(int32_t num, bool closeGadget, bool sizeGadget, bool depthGadget,
                         bool dragGadget) {
    platform::NewWindow& d = *PreparedWindow(num).newWindow;
    d.closeGadget = closeGadget;
    d.sizeGadget = sizeGadget;
    d.depthGadget = depthGadget;
    d.dragBar = dragGadget;
}

void SetNewWindowSuperBitMap(int32_t num, platform::Bitmap*) {
    PreparedWindow(num);
    // Every window keeps its whole content in its own bitmap already.
    Assertions::Fail("SetNewWindowSuperBitMap NYI");
}

void CreateWindow(int32_t num, int32_t x, int32_t y, int32_t width, int32_t height,
                  std::string_view title, bool closegadget, bool sizegadget, bool depthgadget,
                  bool draggadget, bool backdrop, bool activate, int32_t ScreenNum, bool& error) {
    error = false;
    // Refusing here leaves the entry alone, so an already open window survives a second call with
    // its number. The failures further down release the number instead.
    if (!ValidWindow(num) || !windows[static_cast<size_t>(num)].reserved ||
        windows[static_cast<size_t>(num)].winPtr != nullptr) {
        error = true;
        return;
    }
    WindowEntry& e = windows[static_cast<size_t>(num)];
    // A prepared description wins: x, y, width and height are then ignored, and just the remaining
    // arguments are merged into it below.
    if (e.newWindow == nullptr) {
        e.newWindow = std::make_unique<platform::NewWindow>();
        e.newWindow->left = x;
        e.newWindow->top = y;
        e.newWindow->width = width;
        e.newWindow->height = height;
    }
    platform::NewWindow& d = *e.newWindow;
    if (ScreenNum != 0) {
        // Null covers numbers out of range as well as screens reserved but not yet opened. With
        // ScreenNum 0 this block is skipped and d.screen stays as the description has it.
        platform::PublicScreen* screen = RevealScreenPtr(ScreenNum);
        if (screen == nullptr) {
            ReleaseWindowNum(num);
            error = true;
            return;
        }
        d.screen = screen;
    }
    d.backdrop = backdrop;
    // Gadgets are combined by OR, so one switched on by SetNewWindowGadgets stays on even if the
    // argument is false. For a backdrop window the four arguments are ignored.
    if (!backdrop) {
        d.closeGadget = d.closeGadget || closegadget;
        d.sizeGadget = d.sizeGadget || sizegadget;
        d.depthGadget = d.depthGadget || depthgadget;
        d.dragBar = d.dragBar || draggadget;
    }
    d.activate = activate;
    if (!title.empty()) {
        // The copy lives in the entry, so it lasts until the number is released, whatever the
        // caller does with its own title.
        e.titleCopy = std::make_unique<std::string>(title);
        d.title = *e.titleCopy;
    }
    std::unique_ptr<platform::Window> window = platform::Window::Open(d);
    // Fetched before the reset below, because d refers into e.newWindow and is gone after it.
    platform::PublicScreen* screen = d.screen;
    e.newWindow.reset();
    if (window == nullptr) {
        ReleaseWindowNum(num);
        error = true;
        return;
    }
    // From here the table holds the window through a plain pointer, and CloseWindow is what
    // deletes it.
    e.winPtr = window.release();
    if (backdrop) {
        (screen != nullptr ? *screen : platform::DefaultPublicScreen()).ShowTitle(false);
    }
}

void RegisterWindow(platform::Window* window, int32_t& num, bool& error) {
    GetWindowNum(num, error);
    if (error) return;
    WindowEntry& e = windows[static_cast<size_t>(num)];
    e.winPtr = window;
    // FlagRegisteredOnly makes CloseWindow drop the entry without deleting the window, so its
    // owner has to outlive or withdraw the registration.
    e.winFlags = FlagRegisteredOnly | FlagTitleNotOwned;
}

void CloseWindow(int32_t num) {
    if (!ValidWindow(num)) return;
    WindowEntry& e = windows[static_cast<size_t>(num)];
    // A number that was reserved but never opened has no window to delete, yet it is still
    // released by the next line.
    if (e.winPtr != nullptr && (e.winFlags & FlagRegisteredOnly) == 0) delete e.winPtr;
    if (e.winPtr != nullptr || e.reserved) ReleaseWindowNum(num);
}

// Null for a number out of range and for one with no open window; the two getters below pass that
// null on.
platform::Window* RevealWindowPtr(int32_t num) {
    return ValidWindow(num) ? windows[static_cast<size_t>(num)].winPtr : nullptr;
}

platform::RasterPort* GetWindowRastPort(int32_t num) {
    platform::Window* w = RevealWindowPtr(num);
    return w == nullptr ? nullptr : &w->RPort();
}

platform::PublicScreen* GetWindowScreen(int32_t num) {
    platform::Window* w = RevealWindowPtr(num);
    return w == nullptr ? nullptr : &w->WScreen();
}

void GetScreenNum(int32_t& num, bool& error) {
    ReserveNum(screens, num, error);
}

void InitNewScreen(int32_t num, int32_t width, int32_t height, std::string_view name, bool& error) {
    error = !ValidScreen(num) || !screens[static_cast<size_t>(num)].reserved ||
            screens[static_cast<size_t>(num)].scrPtr != nullptr;
    if (error) return;
    auto description = std::make_unique<ScreenEntry::NewScreen>();
    description->width = width;
    description->height = height;
    description->name = name;
    screens[static_cast<size_t>(num)].newScreen = std::move(description);
}

void SetNewScreenBitMap(int32_t num, platform::Bitmap*) {
    PreparedScreen(num);
    Assertions::Fail("SetNewScreenBitMap NYI");
}

void SetNewScreenFont(int32_t num, std::string_view fontName, int32_t height) {
    ScreenEntry& e = PreparedScreen(num);
    e.newScreen->fontName = fontName;
    e.newScreen->fontHeight = height;
}

void CreateScreen(int32_t num, bool& error) {
    error = !ValidScreen(num) || !screens[static_cast<size_t>(num)].reserved ||
            screens[static_cast<size_t>(num)].scrPtr != nullptr;
    if (error) return;
    ScreenEntry& e = screens[static_cast<size_t>(num)];
    // Copied by value because the next line destroys the prepared description, whether or not the
    // opening succeeds.
    const ScreenEntry::NewScreen d = e.newScreen ? *e.newScreen : ScreenEntry::NewScreen{};
    e.newScreen.reset();
    // Width and height must each lie in 1..Bitmap::MaxSize. Otherwise the reservation is given up
    // too, and the caller needs a new number from GetScreenNum.
    if (d.width < 1 || d.height < 1 || d.width > platform::Bitmap::MaxSize ||
        d.height > platform::Bitmap::MaxSize) {
        screens[static_cast<size_t>(num)] = ScreenEntry{};
        error = true;
        return;
    }
    e.scrPtr = new platform::PublicScreen(d.name, d.width, d.height);
}

void RegisterScreen(platform::PublicScreen* screen, int32_t& num, bool& error) {
    GetScreenNum(num, error);
    if (error) return;
    ScreenEntry& e = screens[static_cast<size_t>(num)];
    e.scrPtr = screen;
    e.scrFlags = FlagRegisteredOnly | FlagTitleNotOwned;
}

void CloseScreen(int32_t num) {
    if (!ValidScreen(num)) return;
    ScreenEntry& e = screens[static_cast<size_t>(num)];
    if (e.scrPtr != nullptr && (e.scrFlags & FlagRegisteredOnly) == 0) {
        // Windows still open on the screen go first: they use its colour map.
        for (int32_t w = 1; w <= MaxWindows; ++w) {
            // Read afresh for each number, as CloseWindow clears the entry it closes. Windows on
            // other screens are left open.
            platform::Window* window = windows[static_cast<size_t>(w)].winPtr;
            if (window != nullptr && &window->WScreen() == e.scrPtr) CloseWindow(w);
        }
        delete e.scrPtr;
    }
    if (e.scrPtr != nullptr || e.reserved) screens[static_cast<size_t>(num)] = ScreenEntry{};
}

// Number 0 recolours the default public screen, as RevealScreenPtr resolves it; a number without
// an open screen fails the assertion.
void ColorScreen(int32_t num, int32_t pen, uint8_t red, uint8_t green, uint8_t blue) {
    platform::PublicScreen* screen = RevealScreenPtr(num);
    Assertions::Assert(screen != nullptr, "ColorScreen: no such screen");
    screen->GetColorMap().SetRGB(pen, platform::Rgb{red, green, blue});
}

platform::PublicScreen* RevealScreenPtr(int32_t num) {
    if (num == 0) return &platform::DefaultPublicScreen();
    return ValidScreen(num) ? screens[static_cast<size_t>(num)].scrPtr : nullptr;
}

} // namespace IntuiSupport
