#pragma once
// Screens and buffered screens. A Screen is one window on the default public screen,
// opened when the first region is put on it; regions draw into the screen's current
// raster port. A BufferedScreen adds off-screen buffers of the window's size: drawing goes
// to the active buffer, and an update copies a buffer (or a rectangle of it) into the
// window after the vertical blank.

#include "graphics/Obj.h"
#include "platform/RasterPort.h"
#include "platform/Window.h"
#include "support/ListV2Processor.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace SimpleGraphics {

constexpr int32_t ScreenTitleSize = 81;

// The caller's description of a screen; a null ScreenSpec pointer means the defaults.
struct ScreenSpec {
    int32_t left;   // Window position x / first column.
    int32_t top;    // Window position y / first row.
    int32_t right;  // Last column.
    int32_t bottom; // Last row.
    char title[ScreenTitleSize];
};

// A rectangle of window pixel positions (y downwards) for update and read; all four 0
// means the whole inner area.
struct ScreenRect {
    int32_t x0, x1, y0, y1;
};

// The Screen's level in an object: its public fields, read directly by regions and plots.
struct ScreenFields {
    Obj::LevelSignature level;
    int32_t xMin; // First inner column = left border.
    int32_t xMax; // Last inner column.
    int32_t yMin; // Lower inner bound counted upwards from the bottom edge = bottom border.
    int32_t yMax; // Upper inner bound.
    float pixPerMmX;
    float pixPerMmY;
};

struct ScreenRecord {
    Obj::Root root;
    ScreenFields screen;
};

struct BufferedScreenRecord {
    ScreenRecord screen;
    Obj::LevelSignature level;
};

struct ScreenPriv {
    uint8_t screenType;
    int32_t accessCount;
    ListV2Processor::ListHandle regionList;
    bool realized;
    platform::Window* window;
    platform::PublicScreen* platformScreen;
    platform::RasterPort* rastPort;
    int32_t windowNum;
    ScreenSpec specCopy;
    int32_t width, height;
    uint32_t bPen, aPen; // Pen cache: colour indices last set on the current raster port.
};

// One off-screen buffer: a raster port over its own bitmap of the window's outer size.
struct ScreenBuffer {
    std::unique_ptr<platform::Bitmap> bitmap;
    platform::RasterPort port;
};

struct BufferedScreenPriv {
    uint32_t numBuffers;
    int32_t active;         // -1: draw directly into the window.
    ScreenBuffer** buffers; // numBuffers entries, null until realisation.
};

constexpr uint32_t MaxBuffers = 8000;

Obj::ObjClass* ScreenClass();
Obj::ObjClass* BufferedScreenClass();
// Registers "Screen" and "BufferedScreen" (part of SimpleGraphics::Init).
void RegisterScreenClasses();
// Module end: destroys the list of all screens.
void TermScreens();

// Construction.
Obj::Object ScreenNew(uint8_t type, const ScreenSpec* spec);
void ScreenConstruct(Obj::Object screen, uint8_t type, const ScreenSpec* spec);
void ScreenDelete(Obj::Object& screen);
void ScreenDestruct(Obj::Object screen);
Obj::Object BufferedScreenNew(uint8_t type, uint32_t numBuffers, const ScreenSpec* spec);
void BufferedScreenConstruct(Obj::Object screen, uint8_t type, uint32_t numBuffers,
                             const ScreenSpec* spec);
void BufferedScreenDelete(Obj::Object& screen);
void BufferedScreenDestruct(Obj::Object screen);
Obj::Object DefaultScr();

// Access for regions and plots.
ScreenFields& ScreenPublic(Obj::Object screen);
ScreenPriv* ScreenPrivate(Obj::Object screen);
void ScreenRegister(Obj::Object screen, Obj::Object region);
void ScreenUnregister(Obj::Object screen, Obj::Object region);

// The block copy behind update and read.
void DoBitBlt(Obj::Object screen, int32_t bufNum, const ScreenRect* rect, platform::RasterPort* src,
              platform::RasterPort* dst);

// Implementations of the operations (call them through ScreenOps / BufferedScreenOps).
void ScreenIsA(Obj::Object screen, std::span<char> buffer);
void TitleScr(Obj::Object screen, std::string_view title);
void DoGetScrSize(Obj::Object screen, int32_t& width, int32_t& height, int32_t& third);
void DoSetPalette(Obj::Object screen, int32_t first, int32_t count, std::span<uint32_t> colours);
void DoGetPalette(Obj::Object screen, int32_t first, int32_t count, std::span<uint32_t> colours);
platform::RasterPort* AccessHandleScreen(Obj::Object screen);
void DoRealizeScreen(Obj::Object screen);
void BufferedScreenIsA(Obj::Object screen, std::span<char> buffer);
platform::RasterPort* AccessHandleBufferedScreen(Obj::Object screen);
void DoRealizeBufferedScreen(Obj::Object screen);
void DoSetActive(Obj::Object screen, int32_t bufNum);
int32_t DoGetActive(Obj::Object screen);
void DoUpdScreen(Obj::Object screen, int32_t bufNum, const ScreenRect* rect);
void DoReadScreen(Obj::Object screen, int32_t bufNum, const ScreenRect* rect);
void DoGetBufAdr(Obj::Object screen, int32_t bufNum, void*& address);

// The operations of "Screen", in table order.
namespace ScreenOps {
inline constexpr Obj::Op<void(std::span<char>)> IsA{0};
inline constexpr Obj::Op<void(std::string_view)> Title{1};
inline constexpr Obj::Op<void(int32_t&, int32_t&, int32_t&)> GetScrSize{2};
inline constexpr Obj::Op<void(int32_t, int32_t, std::span<uint32_t>)> SetPalette{3};
inline constexpr Obj::Op<void(int32_t, int32_t, std::span<uint32_t>)> GetPalette{4};
inline constexpr Obj::Op<platform::RasterPort*()> AccessHandle{5};
inline constexpr Obj::Op<void()> Realize{6};
constexpr int32_t Count = 7;
} // namespace ScreenOps

// The operations of "BufferedScreen": the Screen's, then five of its own.
namespace BufferedScreenOps {
using ScreenOps::AccessHandle;
using ScreenOps::GetPalette;
using ScreenOps::GetScrSize;
using ScreenOps::IsA;
using ScreenOps::Realize;
using ScreenOps::SetPalette;
using ScreenOps::Title;
inline constexpr Obj::Op<void(int32_t)> SetActive{7};
inline constexpr Obj::Op<int32_t()> GetActive{8};
inline constexpr Obj::Op<void(int32_t, const ScreenRect*)> UpdScreen{9};
inline constexpr Obj::Op<void(int32_t, const ScreenRect*)> ReadScreen{10};
inline constexpr Obj::Op<void(int32_t, void*&)> GetBufAdr{11};
constexpr int32_t Count = 12;
} // namespace BufferedScreenOps

} // namespace SimpleGraphics
