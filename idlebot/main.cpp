// Idlebot: the libraries start in dependency order, then the program; every way out runs
// the termination steps of the started modules in reverse order (the program's own step
// closes its pipes).

#include "graphics/IntuiSupport.h"
#include "graphics/Obj.h"
#include "graphics/SimpleGraphics.h"
#include "idlebot/Idlebot.h"
#include "player/PipeIO.h"
#include "player/PlayerLib.h"
#include "support/Lifecycle.h"
#include "support/ProgramArgs.h"
#include "support/SupportModules.h"

namespace {

// Idlebot's modules after the support library.
constexpr Lifecycle::Module Own[] = {
    {"ProgramArgs", ProgramArgs::Init, ProgramArgs::Term},
    // The graphics classes are registered although Idlebot never draws.
    {"Obj", Obj::Init, Obj::Term},
    {"IntuiSupport", IntuiSupport::Init, IntuiSupport::Term},
    {"SimpleGraphics", SimpleGraphics::Init, SimpleGraphics::Term},
    {"PipeIO", PipeIO::Init, PipeIO::Term},
    {"PlayerLib", PlayerLib::Init, PlayerLib::Term},
    {"Idlebot", Idlebot::InitPgm, Idlebot::ShutDown},
};

} // namespace

int main(int argc, char** argv) {
    return Lifecycle::Run(
        argc, argv, Lifecycle::Join({SupportModules::Break(), SupportModules::Library(), Own}),
        Idlebot::Main);
}
