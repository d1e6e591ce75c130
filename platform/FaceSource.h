#pragma once
// Installed outline faces, as the desktop library finds and renders them
// (platform/FreeTypeFont.h: fontconfig and FreeType). Without a source installed no face can
// be had: the font cache then keeps to the built-in font, as it does for a face that is not
// installed.

#include "platform/Font.h"

#include <memory>
#include <string_view>

namespace platform {

// What a face source does: open a face by family at a cell height (null when it cannot),
// and let go of what its searches keep.
struct FaceSource {
    std::unique_ptr<Font> (*open)(std::string_view family, int pixelHeight, std::string_view name);
    void (*closeSearch)();
};

// Installs the source; call it before the first font is opened.
void InstallFaceSource(const FaceSource& source);

// The face of `family` at `pixelHeight` pixels, named `name`; null without a source or when
// the source has no such face.
std::unique_ptr<Font> OpenInstalledFace(std::string_view family, int pixelHeight,
                                        std::string_view name);

// Releases what the source's searches keep (opened faces stay valid).
void CloseFaceSearch();

} // namespace platform
