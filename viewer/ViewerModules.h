#pragma once
// The modules that read a trace and draw it as the replay's "Game" window does. The
// viewer starts them before its own; vantorexport starts exactly these; the benchmarks
// and tests of the drawing start them with a Lifecycle::Scope.

#include "support/Lifecycle.h"

namespace ViewerModules {

// GraphicsModules::Library, then VantorGraphics and TraceFileIO.
Lifecycle::ModuleList Drawing();

} // namespace ViewerModules
