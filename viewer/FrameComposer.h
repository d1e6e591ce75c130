#pragma once
// One frame of the replay as every front end draws it: the field with its pieces, a
// player's drawings of the snapshot, then what is shown over them (the status box with
// the events at the snapshot, the timeline with the mark of the snapshot and a tick per
// event, the help box). The window and the exporter both draw through it, so a picture
// of a frame is the frame the window shows.

#include "model/MatchEvents.h"
#include "model/VantorSpecs.h"
#include "platform/RasterPort.h"
#include "viewer/DrawingLayers.h"
#include "viewer/StatusOverlay.h"

#include <cstddef>
#include <vector>

namespace FrameComposer {

// What goes over the field.
struct Overlay {
    bool status = false; // The status box and the timeline.
    StatusOverlay::Status box;
    double fraction = 0.0; // Where the snapshot lies on the timeline, 0 to 1.
    std::vector<StatusOverlay::Tick> ticks;
    bool help = false;
    // A player's shapes of the snapshot and which of their layers are shown
    // (DrawingLayers' choice); none by default.
    DrawingLayers::Shapes drawings;
    int layerChoice = 0;
};

// Adds the events of `kinds` to a status overlay of snapshot `number` (from 0) among
// `count` snapshots: the status box's event line and the timeline's ticks.
void AddEvents(Overlay& overlay, const MatchEvents::Finder& events, std::size_t number,
               std::size_t count, MatchEvents::KindSet kinds);

// Draws the frame into the drawing buffer of the game screen: the pieces, the player's
// shapes, then the status box, the timeline and the help.
void Compose(const VantorSpecs::Snapshot& snapshot, const Overlay& overlay);

// The size of the field's picture: the rectangle the window shows of a buffer.
int FieldWidth();
int FieldHeight();

} // namespace FrameComposer
