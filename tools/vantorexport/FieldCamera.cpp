#include "tools/vantorexport/FieldCamera.h"

#include "graphics/SimpleGraphics.h"
#include "viewer/VantorGraphics.h"

#include <algorithm>
#include <cstring>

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
    auto add = [&](platform::Rgb c) {
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    };
    for (uint32_t i = 0; i < SimpleGraphics::NumColors; ++i)
        add(map.GetRGB(SimpleGraphics::PCColor(i)));
    // The overlay draws in pens of its own; a GIF must hold their colours exactly.
    add(map.GetRGB(StatusOverlay::DarkPen));
    add(map.GetRGB(StatusOverlay::LightPen));
    return colours;
}

namespace {

// Draws the snapshot the way the viewer draws a frame: a cleared drawing buffer, then the
// frame composer's pieces and overlay. The field's rows in the buffer.
const platform::Bitmap& Draw(const VantorSpecs::Snapshot& snapshot, const Overlay* overlay) {
    if (!firstFrame) VantorGraphics::SwapDrawingBuffers();
    firstFrame = false;
    FrameComposer::Compose(snapshot, overlay != nullptr ? *overlay : FrameComposer::Overlay{});
    return *VantorGraphics::DrawingPort().GetBitMap();
}

} // namespace

std::array<platform::Rgb, 256> PenColours() {
    std::array<platform::Rgb, 256> colours{};
    const platform::ColorMap& map = Colours();
    for (int pen = 0; pen < 256; ++pen) colours[static_cast<size_t>(pen)] = map.GetRGB(pen);
    return colours;
}

void Take(const VantorSpecs::Snapshot& snapshot, Picture::Image& image, const Overlay* overlay) {
    const platform::Bitmap& bitmap = Draw(snapshot, overlay);
    const SimpleGraphics::ScreenRect rect = VantorGraphics::FieldRect();
    const std::array<platform::Rgb, 256> colours = PenColours();
    image.width = rect.x1 - rect.x0 + 1;
    image.height = rect.y1 - rect.y0 + 1;
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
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
}

Picture::Image Take(const VantorSpecs::Snapshot& snapshot, const Overlay* overlay) {
    Picture::Image image;
    Take(snapshot, image, overlay);
    return image;
}

void TakePens(const VantorSpecs::Snapshot& snapshot, std::vector<uint8_t>& pens,
              const Overlay* overlay) {
    const platform::Bitmap& bitmap = Draw(snapshot, overlay);
    const SimpleGraphics::ScreenRect rect = VantorGraphics::FieldRect();
    const size_t width = static_cast<size_t>(rect.x1 - rect.x0) + 1;
    pens.resize(width * (static_cast<size_t>(rect.y1 - rect.y0) + 1));
    static_assert(sizeof(platform::Pen) == 1, "pens are copied as bytes");
    for (int y = rect.y0; y <= rect.y1; ++y)
        std::memcpy(pens.data() + static_cast<size_t>(y - rect.y0) * width, bitmap.Row(y) + rect.x0,
                    width);
}

} // namespace FieldCamera
