// vantorscope: replays a recorded Vantor match from a trace file.

#include "support/AmigaTimer.h"
#include "support/Lifecycle.h"
#include "support/ProgramArgs.h"
#include "support/SupportModules.h"
#include "support/timerInterfaces.h"
#include "viewer/Vantorscope.h"
#include "viewer/ViewerModules.h"

namespace {

// The viewer's own modules, started after the replay's drawing modules.
constexpr Lifecycle::Module Own[] = {
    {"timerInterfaces", timerInterfaces::Init, timerInterfaces::Term},
    {"AmigaTimer", AmigaTimer::Init, AmigaTimer::Term},
    {"ProgramArgs", ProgramArgs::Init, ProgramArgs::Term},
    {"Vantorscope", Vantorscope::Init, Vantorscope::Term},
};

} // namespace

int main(int argc, char** argv) {
    return Lifecycle::Run(argc, argv,
                          Lifecycle::Join({SupportModules::Break(), ViewerModules::Drawing(), Own}),
                          Vantorscope::Run);
}
