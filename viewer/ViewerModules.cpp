/*
 * Builds the start list for drawing a trace by joining the graphics library's modules with the two
 * named here, the library's first.
 */
#include "viewer/ViewerModules.h"

#include "graphics/GraphicsModules.h"
#include "model/TraceFileIO.h"
#include "viewer/VantorGraphics.h"

namespace ViewerModules {

namespace {

constexpr Lifecycle::Module Own[] = {
    {"VantorGraphics", VantorGraphics::Init, VantorGraphics::Term},
    {"TraceFileIO", TraceFileIO::Init, TraceFileIO::Term},
};

} // namespace

Lifecycle::ModuleList Drawing() {
    return Lifecycle::Join({GraphicsModules::Library(), Own});
}

} // namespace ViewerModules
