#pragma once
// Graph text: a region that shows one line of text, placed inside the region by a
// justification code, in one of the library's font families and sizes. The axes use
// text objects for their numbers and titles.
//
// Justification codes 0..11 (horizontal / vertical): 0 left/middle, 1 centre/middle,
// 2 right/middle, 3 centre/top, 4 centre/baseline middle, 5 centre/bottom, 6 left/top,
// 7 left/baseline middle (the default), 8 left/bottom, 9 right/top, 10 right/baseline
// middle, 11 right/bottom.

#include "graphics/GraphRegion.h"
#include "graphics/Obj.h"
#include "platform/Font.h"
#include "support/DynStr0.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace SimpleGraphics {

struct GraphTextPriv {
    DynStr text;
    uint8_t font; // Font index 1 (family 0, fixed width) or 2 (family 1, serif).
    const platform::Font* fontHandle;
    uint8_t size; // Size index 0..4.
    uint8_t just; // Justification code 0..11.
};

struct GraphTextRecord {
    GraphRegionRecord region;
    Obj::LevelSignature level;
};

constexpr uint8_t NumJustCodes = 12;
constexpr uint8_t DefaultJust = 7;

Obj::ObjClass* GraphTextClass();
void RegisterGraphTextClass();

Obj::Object GraphTextNew(std::string_view text, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         uint8_t attrs, Obj::Object screen);
void GraphTextConstruct(Obj::Object obj, std::string_view text, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, uint8_t attrs, Obj::Object screen);
void GraphTextDelete(Obj::Object& obj);
void GraphTextDestruct(Obj::Object obj);

// The text's private block (checked: the object must contain a GraphText level).
GraphTextPriv* TextPrivate(Obj::Object obj);

// Replaces the text (no redraw) / copies it out as a fixed text.
void PutText(Obj::Object obj, std::string_view text);
void GetText(Obj::Object obj, std::span<char> text);
// Resizes the region to the text's box at its justified place.
void FitSizeToText(Obj::Object obj);
// Resizes the object to the single point (region's x0 + dx, region's y0 + dy).
void PositionInRegion(Obj::Object obj, Obj::Object region, int32_t dx, int32_t dy);
// The defaults every new text starts with: font index 1, size index 2.
void SetDefaultFont(uint8_t font, uint8_t size);
uint8_t GetDefaultFont(uint8_t& size);
// The justification computation: the text's centre (cx, cy), its extent (w, h) and the
// offsets (dx, dy) from the centre to the start of drawing. With `useBaseline` the code's
// vertical part is replaced by "baseline middle".
void GetTextPosition(Obj::Object obj, bool useBaseline, int32_t& cx, int32_t& cy, int32_t& w,
                     int32_t& h, int32_t& dx, int32_t& dy);
// The family of a font index (index 1 -> family 0, 2 -> family 1).
uint8_t FontFamilyOfIndex(uint8_t font);

// Implementations of the operations (call them through GraphTextOps).
void GraphTextIsA(Obj::Object obj, std::span<char> buffer);
void GraphTextRefresh(Obj::Object obj);
void GraphTextSetFont(Obj::Object obj, uint8_t font);
void GraphTextSetSize(Obj::Object obj, uint8_t size);
void GraphTextSetJust(Obj::Object obj, uint8_t just);

// The operations of "GraphText": the sixteen of GraphRegion, then four of its own.
namespace GraphTextOps {
using GraphRegionOps::AccessHandle;
using GraphRegionOps::AddAttributesSet;
using GraphRegionOps::Clear;
using GraphRegionOps::GetAttributesSet;
using GraphRegionOps::GetBackColor;
using GraphRegionOps::GetForeColor;
using GraphRegionOps::GetPixel;
using GraphRegionOps::GetSize;
using GraphRegionOps::IsA;
using GraphRegionOps::Refresh;
using GraphRegionOps::RemAttributesSet;
using GraphRegionOps::Resize;
using GraphRegionOps::SetBackColor;
using GraphRegionOps::SetForeColor;
using GraphRegionOps::SetPixel;
using GraphRegionOps::SetRect;
inline constexpr Obj::Op<void(uint32_t)> SetForeColor2{16};
inline constexpr Obj::Op<void(uint8_t)> SetFont{17};
inline constexpr Obj::Op<void(uint8_t)> SetSize{18};
inline constexpr Obj::Op<void(uint8_t)> SetJust{19};
constexpr int32_t Count = 20;
} // namespace GraphTextOps

} // namespace SimpleGraphics
