#include "graphics/GraphText.h"

#include "graphics/FontSupport.h"
#include "support/Assertions.h"
#include "support/DynStr0.h"
#include "support/DynStr3.h"

#include <cstdlib>
#include <new>
#include <string>

namespace SimpleGraphics {

namespace {

Obj::ObjClass* textClass = nullptr;

uint8_t defaultFont = 1;
uint8_t defaultSize = 2;

// Integer half rounded down, also for negative values. Sums of coordinates are formed
// in 64 bits and held within the coordinate limit, so that none overflows.
int32_t Half(int64_t a) {
    return ClampCoord(a >> 1);
}
int32_t Sum(int64_t a, int64_t b) {
    return ClampCoord(a + b);
}

// Indices outside their ranges are mapped to valid ones: font indices to 1 or 2, sizes
// to 0..4, justification codes to the default.
uint8_t ValidFont(uint8_t font) {
    return font == 2 ? 2 : 1;
}
uint8_t ValidSize(uint8_t size) {
    return size < FontSupport::NumSizes ? size : FontSupport::NumSizes - 1;
}
uint8_t ValidJust(uint8_t just) {
    return just < NumJustCodes ? just : DefaultJust;
}

// Opens the font of the text's family and size on the current raster port. A font that
// cannot be opened leaves the port's font and the handle as they were.
void OpenTextFont(Obj::Object obj) {
    GraphTextPriv* p = TextPrivate(obj);
    const platform::Font* font = nullptr;
    if (FontSupport::AccessFont(FontFamilyOfIndex(p->font), p->size, 0, true,
                                RegionPrivate(obj)->rastPort, font))
        p->fontHandle = font;
}

// The raster port is shared by every region of the screen, so the text puts its own font
// on it before it measures or draws.
void UseTextFont(Obj::Object obj) {
    const GraphTextPriv* p = TextPrivate(obj);
    platform::RasterPort* rp = RegionPrivate(obj)->rastPort;
    if (p->fontHandle == nullptr || rp == nullptr) return;
    rp->SetFont(p->fontHandle);
    rp->SetSoftStyle(0, ~0u);
}

// Baseline-middle replacement of a code's vertical part, keeping its horizontal part.
uint8_t BaselineCode(uint8_t just) {
    switch (just) {
    case 0:
    case 6:
    case 7:
    case 8: return 7;
    case 1:
    case 3:
    case 4:
    case 5: return 4;
    default: return 10;
    }
}

} // namespace

Obj::ObjClass* GraphTextClass() {
    return textClass;
}

void RegisterGraphTextClass() {
    textClass = Obj::Register("GraphText", GraphTextOps::Count, sizeof(GraphTextRecord),
                              sizeof(GraphTextPriv), GraphRegionClass());
    using namespace GraphTextOps;
    IsA.Register(textClass, &GraphTextIsA);
    Refresh.Register(textClass, &GraphTextRefresh);
    SetForeColor2.Register(textClass, &GraphRegionSetForeColor);
    SetFont.Register(textClass, &GraphTextSetFont);
    SetSize.Register(textClass, &GraphTextSetSize);
    SetJust.Register(textClass, &GraphTextSetJust);
}

GraphTextPriv* TextPrivate(Obj::Object obj) {
    return Obj::Private<GraphTextPriv>(obj, textClass);
}

uint8_t FontFamilyOfIndex(uint8_t font) {
    return static_cast<uint8_t>(ValidFont(font) - 1);
}

Obj::Object GraphTextNew(std::string_view text, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         uint8_t attrs, Obj::Object screen) {
    return Obj::NewObject(textClass, [&](Obj::Object t) {
        GraphTextConstruct(t, text, x0, y0, x1, y1, attrs, screen);
    });
}

void GraphTextConstruct(Obj::Object obj, std::string_view text, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, uint8_t attrs, Obj::Object screen) {
    GraphRegionConstruct(obj, x0, y0, x1, y1, attrs, screen);
    // The block holds a dynamic string, so it is built in the zeroed storage.
    new (Obj::Runtime(obj, textClass)) GraphTextPriv{};
    GraphTextPriv* p = TextPrivate(obj);
    VPset(obj);
    GraphRegionOps::SetForeColor(obj, Black);
    GraphRegionPriv* r = RegionPrivate(obj);
    r->rastPort->SetDrMd(platform::DrawMode::Jam1);
    p->font = defaultFont;
    p->size = defaultSize;
    p->fontHandle = nullptr;
    OpenTextFont(obj);
    p->just = DefaultJust;
    DynStr0::dStrInC(std::span<const char>(text.data(), text.size()), p->text);
    GraphRegionOps::AddAttributesSet(obj, AttrClear);
    if (x1 == 0) {
        UseTextFont(obj);
        const platform::TextExtentInfo e = r->rastPort->TextExtent(p->text.view());
        GraphRegionOps::Resize(obj, x0, y0, ClampCoord(int64_t{x0} + e.width),
                               ClampCoord(int64_t{y0} + e.height));
    }
}

void GraphTextDelete(Obj::Object& obj) {
    if (obj == nullptr) return;
    GraphTextDestruct(obj);
    Obj::FreeObject(obj);
}

void GraphTextDestruct(Obj::Object obj) {
    // The font stays in the font cache, which closes it at its end.
    GraphTextPriv* p = TextPrivate(obj);
    DynStr0::dStrDispose(p->text);
    p->~GraphTextPriv();
    std::free(p);
    reinterpret_cast<GraphTextRecord*>(obj)->level.priv = nullptr;
    GraphRegionDestruct(obj);
}

void PutText(Obj::Object obj, std::string_view text) {
    DynStr3::dStrInE(std::span<const char>(text.data(), text.size()), TextPrivate(obj)->text);
}

void GetText(Obj::Object obj, std::span<char> text) {
    DynStr0::dStrOut(TextPrivate(obj)->text, text);
}

void FitSizeToText(Obj::Object obj) {
    int32_t cx = 0, cy = 0, w = 0, h = 0, dx = 0, dy = 0;
    GetTextPosition(obj, false, cx, cy, w, h, dx, dy);
    GraphRegionOps::Resize(obj, Sum(cx, -Half(w)), Sum(cy, -Half(h)), Sum(cx, Half(w)),
                           Sum(cy, Half(h)));
}

void PositionInRegion(Obj::Object obj, Obj::Object region, int32_t dx, int32_t dy) {
    const GraphRegionPriv* r = RegionPrivate(region);
    const int32_t x = ClampCoord(int64_t{r->x0} + dx);
    const int32_t y = ClampCoord(int64_t{r->y0} + dy);
    GraphRegionOps::Resize(obj, x, y, x, y);
}

void SetDefaultFont(uint8_t font, uint8_t size) {
    defaultFont = ValidFont(font);
    defaultSize = ValidSize(size);
}

uint8_t GetDefaultFont(uint8_t& size) {
    size = defaultSize;
    return defaultFont;
}

void GetTextPosition(Obj::Object obj, bool useBaseline, int32_t& cx, int32_t& cy, int32_t& w,
                     int32_t& h, int32_t& dx, int32_t& dy) {
    VPset(obj);
    UseTextFont(obj);
    const GraphTextPriv* p = TextPrivate(obj);
    const GraphRegionPriv* r = RegionPrivate(obj);
    const platform::RasterPort& rp = *r->rastPort;
    const platform::TextExtentInfo e = rp.TextExtent(p->text.view());
    w = e.width;
    h = e.height;
    const int32_t d = rp.GetFont().Height() - rp.GetFont().Baseline();
    const uint8_t just = useBaseline ? BaselineCode(p->just) : p->just;
    // Horizontal part.
    switch (just) {
    case 0:
    case 6:
    case 7:
    case 8: cx = Sum(r->x0, Half(w)); break;
    case 2:
    case 9:
    case 10:
    case 11: cx = Sum(r->x1, -Half(w)); break;
    default: cx = Half(int64_t{r->x0} + r->x1); break;
    }
    // Vertical part.
    switch (just) {
    case 0:
    case 1:
    case 2:
        cy = Half(int64_t{r->y0} + r->y1);
        dy = -Half(h);
        break;
    case 3:
    case 6:
    case 9:
        cy = Sum(r->y1, -Half(h));
        dy = -Half(h);
        break;
    case 5:
    case 8:
    case 11:
        cy = Sum(r->y0, Half(h));
        dy = 0;
        break;
    default: // Baseline middle: 4, 7, 10.
        cy = Sum(Half(int64_t{r->y0} + r->y1), Half(d));
        dy = -Half(d);
        break;
    }
    dx = -Half(w);
}

void GraphTextIsA(Obj::Object, std::span<char> buffer) {
    Obj::WriteName("GraphText", buffer);
}

void GraphTextRefresh(Obj::Object obj) {
    TextPrivate(obj);
    VPset(obj);
    GraphRegionOps::Refresh.Get(GraphRegionClass())(obj);
    int32_t cx = 0, cy = 0, w = 0, h = 0, dx = 0, dy = 0;
    GetTextPosition(obj, false, cx, cy, w, h, dx, dy);
    const GraphRegionPriv* r = RegionPrivate(obj);
    int32_t row = Sum(cy, dy);
    if (int64_t{r->y1} - r->y0 == h) {
        // A region exactly as tall as its text: the baseline sits at the descent.
        GetTextPosition(obj, true, cx, cy, w, h, dx, dy);
        const platform::Font& font = r->rastPort->GetFont();
        row = ClampCoord(int64_t{r->y0} + font.Height() - font.Baseline());
    }
    const int32_t column = Sum(cx, dx);
    platform::RasterPort& rp = *r->rastPort;
    rp.SetDrMd(platform::DrawMode::Jam1);
    ChkWrtBgColor(obj);
    ChkWrtFgColor(obj);
    rp.Move(ScrCoordToAmgX(obj, column), ScrCoordToAmgY(obj, row));
    rp.Text(TextPrivate(obj)->text.view());
}

void GraphTextSetFont(Obj::Object obj, uint8_t font) {
    VPset(obj);
    GraphTextPriv* p = TextPrivate(obj);
    font = ValidFont(font);
    if (font == p->font) return;
    p->font = font;
    OpenTextFont(obj);
}

void GraphTextSetSize(Obj::Object obj, uint8_t size) {
    VPset(obj);
    GraphTextPriv* p = TextPrivate(obj);
    size = ValidSize(size);
    if (size == p->size) return;
    p->size = size;
    OpenTextFont(obj);
}

void GraphTextSetJust(Obj::Object obj, uint8_t just) {
    TextPrivate(obj)->just = ValidJust(just);
}

} // namespace SimpleGraphics
