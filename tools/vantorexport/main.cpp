// vantorexport TRACE OUT [options]: a recorded match as PNG frames, a contact sheet, an
// animated GIF or a video, drawn without a display by the viewer's own renderer.

#include "graphics/FontSupport.h"
#include "graphics/IntuiSupport.h"
#include "graphics/Obj.h"
#include "graphics/SimpleGraphics.h"
#include "graphics/SimpleScreens.h"
#include "model/TraceFileIO.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/Debugging.h"
#include "support/DynStr3Policies.h"
#include "support/Lifecycle.h"
#include "support/ListV2Processor.h"
#include "tools/vantorexport/Vantorexport.h"
#include "viewer/VantorGraphics.h"

int main(int argc, char** argv) {
    return Lifecycle::Run(argc, argv,
                          {
                              {"Assertions", Assertions::Init, Assertions::Term},
                              {"Break", Break::Init, Break::Term},
                              {"Debugging", Debugging::Init, Debugging::Term},
                              {"DynStr3Policies", DynStr3Policies::Init, nullptr},
                              {"ListV2Processor", ListV2Processor::Init, ListV2Processor::Term},
                              {"Obj", Obj::Init, Obj::Term},
                              {"IntuiSupport", IntuiSupport::Init, IntuiSupport::Term},
                              {"FontSupport", FontSupport::Init, FontSupport::Term},
                              {"SimpleScreens", SimpleScreens::Init, SimpleScreens::Term},
                              {"SimpleGraphics", SimpleGraphics::Init, SimpleGraphics::Term},
                              {"VantorGraphics", VantorGraphics::Init, VantorGraphics::Term},
                              {"TraceFileIO", TraceFileIO::Init, TraceFileIO::Term},
                          },
                          Vantorexport::Run);
}
