/*
 * Joins the support library's modules and five graphics modules into one start list, support
 * first.
 */
#include "graphics/GraphicsModules.h"

#include "graphics/FontSupport.h"
#include "graphics/IntuiSupport.h"
#include "graphics/Obj.h"
#include "graphics/SimpleGraphics.h"
#include "graphics/SimpleScreens.h"
#include "support/SupportModules.h"

namespace GraphicsModules {

namespace {

// Obj leads because Obj::Register, which RegisterGraphTextClass calls, asserts that Obj::Init has
// already created the class registry.
constexpr Lifecycle::Module Own[] = {
    {"Obj", Obj::Init, Obj::Term},
    {"IntuiSupport", IntuiSupport::Init, IntuiSupport::Term},
    {"FontSupport", FontSupport::Init, FontSupport::Term},
    {"SimpleScreens", SimpleScreens::Init, SimpleScreens::Term},
    {"SimpleGraphics", SimpleGraphics::Init, SimpleGraphics::Term},
};

} // namespace

Lifecycle::ModuleList Library() {
    return Lifecycle::Join({SupportModules::Library(), Own});
}

} // namespace GraphicsModules
