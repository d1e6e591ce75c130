/*
 * Fills an overlay with a snapshot's events and draws a frame from back to front: the field, the
 * player's drawings, the status box with its timeline, then the help. AddEvents must run before
 * Compose for the box and ticks to show that snapshot's events.
 */
#include "viewer/FrameComposer.h"

#include "graphics/SimpleGraphics.h"
#include "viewer/DrawingPainter.h"
#include "viewer/EventMarks.h"
#include "viewer/VantorGraphics.h"
#include "viewer/ViewerKeys.h"

namespace FrameComposer {

void AddEvents(Overlay& overlay, const MatchEvents::Finder& events, std::size_t number,
               std::size_t count, MatchEvents::KindSet kinds) {
    overlay.box.event = EventMarks::AtSnapshot(events, number, kinds);
    // The ticks take the colours of the graphics library's table once it is filled.
    const auto pen = [](uint32_t index) {
        // Checked as the ticks are built, so ticks made before the table is filled keep LightPen
        // until AddEvents runs again.
        return SimpleGraphics::PCColorTableFilled()
                   ? static_cast<platform::Pen>(SimpleGraphics::PCColor(index))
                   : StatusOverlay::LightPen;
    };
    overlay.ticks = EventMarks::Ticks(events, count, kinds, pen);
}

void Compose(const VantorSpecs::Snapshot& snapshot, const Overlay& overlay) {
    // Must come first: FieldMapping below reads the plot's scale, which drawing the pieces brings
    // up to date.
    VantorGraphics::DrawSnapshot(snapshot);
    platform::RasterPort& port = VantorGraphics::DrawingPort();
    if (!overlay.drawings.records.empty())
        DrawingPainter::Paint(port, DrawingPainter::FieldMapping(), overlay.drawings,
                              overlay.layerChoice);
    if (!overlay.status && !overlay.help) return;
    if (overlay.status) {
        StatusOverlay::DrawStatus(port, overlay.box);
        StatusOverlay::DrawTimeline(port, overlay.fraction, overlay.ticks);
    }
    if (overlay.help) StatusOverlay::DrawHelp(port, ViewerKeys::Table());
}

int FieldWidth() {
    const SimpleGraphics::ScreenRect r = VantorGraphics::FieldRect();
    // Both corners belong to the field, so columns 0 to 99 make a width of 100.
    return r.x1 - r.x0 + 1;
}

int FieldHeight() {
    const SimpleGraphics::ScreenRect r = VantorGraphics::FieldRect();
    return r.y1 - r.y0 + 1;
}

} // namespace FrameComposer
