#pragma once
// The graphics library's modules, as the drawing programs start them, after the support
// library they build on.

#include "support/Lifecycle.h"

namespace GraphicsModules {

// SupportModules::Library, then Obj, IntuiSupport, FontSupport, SimpleScreens,
// SimpleGraphics: everything a screen with plots and text needs.
Lifecycle::ModuleList Library();

} // namespace GraphicsModules
