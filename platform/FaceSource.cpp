/*
 * Keeps the installed face source and forwards font requests to it. Without a source, opening
 * gives null and closing the search does nothing.
 */
#include "platform/FaceSource.h"

#include <mutex>
#include <optional>

namespace platform {

namespace {

std::mutex sourceLock;
std::optional<FaceSource> installed;

// Returns a copy, so the source's functions run without the lock and may take their time or come
// back here.
std::optional<FaceSource> Installed() {
    std::lock_guard guard(sourceLock);
    return installed;
}

} // namespace

void InstallFaceSource(const FaceSource& source) {
    std::lock_guard guard(sourceLock);
    installed = source;
}

std::unique_ptr<Font> OpenInstalledFace(std::string_view family, int pixelHeight,
                                        std::string_view name) {
    const std::optional<FaceSource> source = Installed();
    return source ? source->open(family, pixelHeight, name) : nullptr;
}

void CloseFaceSearch() {
    if (const std::optional<FaceSource> source = Installed()) source->closeSearch();
}

} // namespace platform
