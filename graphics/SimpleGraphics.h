#pragma once
// The graphics library: screens, buffered screens, regions and plots as classes of the
// object model (Obj.h). Init registers the classes in their fixed order; programs call it
// at start-up (after Obj, the list processor, the dynamic strings and IntuiSupport),
// also those that never draw. Term releases the library's module state: the list of all
// screens, the colour table's pens and the area-fill buffers.
//
// Objects are Obj::Object references; operations are called through the typed slots of
// ScreenOps, BufferedScreenOps, GraphRegionOps, GraphPlotOps and GraphPlotIteratorOps,
// for example GraphPlotOps::Ellipse(plot, true, x, y, 5.0f, 5.0f).

#include "graphics/GraphPlot.h"
#include "graphics/GraphRegion.h"
#include "graphics/Obj.h"
#include "graphics/Screen.h"

namespace SimpleGraphics {

void Init();
void Term();

} // namespace SimpleGraphics
