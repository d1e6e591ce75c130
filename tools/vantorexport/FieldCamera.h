#pragma once
// The viewer's field renderer as a camera: draws a snapshot through VantorGraphics into
// its drawing buffer, exactly as the viewer draws a frame, and takes the field's pixels
// (the rectangle the viewer copies into the "Game" window) as an RGB picture through the
// window's colour map. Needs the graphics modules and VantorGraphics started.

#include "model/VantorSpecs.h"
#include "platform/ColorMap.h"
#include "tools/vantorexport/Picture.h"
#include "viewer/FrameComposer.h"

#include <array>
#include <vector>

namespace FieldCamera {

// Opens the game screen (off-screen when the program forwent the display).
void Start();

// What goes over a frame, as the window draws it.
using Overlay = FrameComposer::Overlay;

// The snapshot as the window shows it, with the overlay drawn over it when one is given.
Picture::Image Take(const VantorSpecs::Snapshot& snapshot, const Overlay* overlay = nullptr);
// The same into `image`, whose storage is used again.
void Take(const VantorSpecs::Snapshot& snapshot, Picture::Image& image,
          const Overlay* overlay = nullptr);

// The snapshot's field as the renderer's pens (the field's width by its height, row after row), for
// outputs that map pens to their own colour indices; PenColours gives each pen's colour.
void TakePens(const VantorSpecs::Snapshot& snapshot, std::vector<uint8_t>& pens,
              const Overlay* overlay = nullptr);
std::array<platform::Rgb, 256> PenColours();

// The colours a frame is drawn in: those of the graphics library's colour table, each
// once, in table order, then those of the overlay's pens not among them (at most
// SimpleGraphics::NumColors + 2).
std::vector<platform::Rgb> Palette();

} // namespace FieldCamera
