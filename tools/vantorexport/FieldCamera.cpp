#include "tools/vantorexport/FieldCamera.h"

#include "graphics/SimpleGraphics.h"
#include "viewer/VantorGraphics.h"

#include <algorithm>

namespace FieldCamera {

namespace {

// True until the first frame: like the viewer, the first frame goes into the buffer that
// InitGameScreen cleared, and every later one into the other buffer after a swap. The
// graphics library's pen cache belongs to the screen, not to a buffer, so only this order
// gives the viewer's pixels (a swap straight after the first clear would clear in the
// fresh buffer's black pen).
bool firstFrame = true;

platform::ColorMap& Colours() {
    const SimpleGraphics::ScreenPriv* priv = SimpleGraphics::ScreenPrivate(
        Obj::oo(VantorGraphics::GameScreen(), SimpleGraphics::ScreenClass()));
    return priv->window->GetColorMap();
}

} // namespace

void Start() {
    VantorGraphics::InitGameScreen();
    firstFrame = true;
}

std::vector<platform::Rgb> Palette() {
    const platform::ColorMap& map = Colours();
    std::vector<platform::Rgb> colours;
    for (uint32_t i = 0; i < SimpleGraphics::NumColors; ++i) {
        const platform::Rgb c = map.GetRGB(SimpleGraphics::PCColor(i));
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
    return colours;
}

Picture::Image Take(const VantorSpecs::Snapshot& snapshot) {
    // The same steps as a frame of the viewer: a cleared drawing buffer, then the pieces.
    if (!firstFrame) VantorGraphics::SwapDrawingBuffers();
    firstFrame = false;
    VantorGraphics::DrawSnapshot(snapshot);
    const platform::RasterPort* port =
        SimpleGraphics::BufferedScreenOps::AccessHandle(VantorGraphics::GameScreen());
    const platform::Bitmap& bitmap = *port->GetBitMap();
    const SimpleGraphics::ScreenRect rect = VantorGraphics::FieldRect();
    std::array<platform::Rgb, 256> colours{};
    const platform::ColorMap& map = Colours();
    for (int pen = 0; pen < 256; ++pen) colours[static_cast<size_t>(pen)] = map.GetRGB(pen);
    Picture::Image image(rect.x1 - rect.x0 + 1, rect.y1 - rect.y0 + 1, platform::Rgb{});
    for (int y = 0; y < image.height; ++y) {
        const platform::Pen* row = bitmap.Row(rect.y0 + y) + rect.x0;
        uint8_t* out = image.At(0, y);
        for (int x = 0; x < image.width; ++x) {
            const platform::Rgb c = colours[row[x]];
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    return image;
}

} // namespace FieldCamera
