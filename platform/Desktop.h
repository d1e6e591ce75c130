#pragma once
// The desktop services: a display (SDL2) for windows and message boxes, and installed
// outline faces (fontconfig and FreeType). A program that shows windows, message boxes or
// text in those faces installs them first thing in main; without them the platform works
// alike with windows off-screen, requesters answered on the terminal or the error output
// and the built-in font only.

namespace platform {

// Installs the SDL display driver and the FreeType face source.
void UseDesktop();

} // namespace platform
