#pragma once
// Window and screen tables: windows are addressed by numbers 1 to 30, screens by numbers
// 1 to 10 (screen number 0 is the default public screen). A number is reserved first,
// then a window or screen is opened for it; closing releases the number. Module end
// closes every window and screen still open.

#include "platform/Window.h"

#include <cstdint>
#include <string_view>

namespace IntuiSupport {

constexpr int32_t MaxWindows = 30;
constexpr int32_t MaxScreens = 10;

// Bits of an entry's flags.
constexpr uint32_t FlagRegisteredOnly = 1; // Opened elsewhere; never closed here.
constexpr uint32_t FlagTitleNotOwned = 2;  // The title is not this layer's copy.

void Init();
void Term();

// Windows.
void GetWindowNum(int32_t& num, bool& error);
// Prepares a window description for a reserved number (position and size); CreateWindow
// then uses it instead of its own. error: the number is not reserved or already open.
void InitNewWindow(int32_t num, int32_t x, int32_t y, int32_t width, int32_t height, bool& error);
void SetNewWindowGadgets(int32_t num, bool closeGadget, bool sizeGadget, bool depthGadget,
                         bool dragGadget);
void SetNewWindowSuperBitMap(int32_t num, platform::Bitmap* bitmap);
void CreateWindow(int32_t num, int32_t x, int32_t y, int32_t width, int32_t height,
                  std::string_view title, bool closegadget, bool sizegadget, bool depthgadget,
                  bool draggadget, bool backdrop, bool activate, int32_t ScreenNum, bool& error);
// Registers a window opened elsewhere under a free number; it is never closed here.
void RegisterWindow(platform::Window* window, int32_t& num, bool& error);
void CloseWindow(int32_t num);
platform::Window* RevealWindowPtr(int32_t num);
platform::RasterPort* GetWindowRastPort(int32_t num);
platform::PublicScreen* GetWindowScreen(int32_t num);

// Screens.
void GetScreenNum(int32_t& num, bool& error);
void InitNewScreen(int32_t num, int32_t width, int32_t height, std::string_view name, bool& error);
void SetNewScreenBitMap(int32_t num, platform::Bitmap* bitmap);
void SetNewScreenFont(int32_t num, std::string_view fontName, int32_t height);
// Opens a screen for a reserved number from its prepared description (or 640 by 480).
void CreateScreen(int32_t num, bool& error);
void RegisterScreen(platform::PublicScreen* screen, int32_t& num, bool& error);
void CloseScreen(int32_t num);
// Sets the colour of one pen of an open screen (components 0 .. 255).
void ColorScreen(int32_t num, int32_t pen, uint8_t red, uint8_t green, uint8_t blue);
// The screen of that number (0: the default public screen), or null.
platform::PublicScreen* RevealScreenPtr(int32_t num);

} // namespace IntuiSupport
