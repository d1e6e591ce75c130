// vantorexport TRACE OUT [options]: a recorded match as PNG frames, a contact sheet, an
// animated GIF or a video, drawn without a display by the viewer's own renderer.

#include "platform/ProgramVersion.h"
#include "support/Lifecycle.h"
#include "support/SupportModules.h"
#include "tools/vantorexport/Vantorexport.h"
#include "viewer/ViewerModules.h"

int main(int argc, char** argv) {
    if (platform::AnswerVersion(argc, argv)) return 0;
    // Exactly the viewer's drawing modules, after the break.
    return Lifecycle::Run(argc, argv,
                          Lifecycle::Join({SupportModules::Break(), ViewerModules::Drawing()}),
                          Vantorexport::Run);
}
