// Idlebot: the libraries start in dependency order, then the program; every way out runs
// the termination steps of the started modules in reverse order (the program's own step
// closes its pipes).

#include "graphics/IntuiSupport.h"
#include "graphics/Obj.h"
#include "graphics/SimpleGraphics.h"
#include "idlebot/Idlebot.h"
#include "player/PipeIO.h"
#include "player/PlayerLib.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/Debugging.h"
#include "support/DynStr3Policies.h"
#include "support/Lifecycle.h"
#include "support/ListV2Processor.h"
#include "support/ProgramArgs.h"

int main(int argc, char** argv) {
    return Lifecycle::Run(argc, argv,
                          {
                              {"Assertions", Assertions::Init, Assertions::Term},
                              {"Debugging", Debugging::Init, Debugging::Term},
                              {"Break", Break::Init, Break::Term},
                              {"DynStr3Policies", DynStr3Policies::Init, nullptr},
                              {"ProgramArgs", ProgramArgs::Init, ProgramArgs::Term},
                              {"ListV2Processor", ListV2Processor::Init, ListV2Processor::Term},
                              // The graphics classes are registered although Idlebot never draws.
                              {"Obj", Obj::Init, Obj::Term},
                              {"IntuiSupport", IntuiSupport::Init, IntuiSupport::Term},
                              {"SimpleGraphics", SimpleGraphics::Init, SimpleGraphics::Term},
                              {"PipeIO", PipeIO::Init, PipeIO::Term},
                              {"PlayerLib", PlayerLib::Init, PlayerLib::Term},
                              {"Idlebot", Idlebot::InitPgm, Idlebot::ShutDown},
                          },
                          Idlebot::Main);
}
