/*
 * Hands the SDL display driver and the fontconfig and FreeType functions to the platform's two
 * install points.
 */
#include "platform/Desktop.h"

#include "platform/Display.h"
#include "platform/FaceSource.h"
#include "platform/FreeTypeFont.h"
#include "platform/SdlDisplay.h"

namespace platform {

void UseDesktop() {
    InstallDisplayDriver(SdlDisplayDriver());
    InstallFaceSource(FaceSource{OpenFreeTypeFont, CloseFontSearch});
}

} // namespace platform
