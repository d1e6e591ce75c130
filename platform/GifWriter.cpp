#include "platform/GifWriter.h"

#include <gif_lib.h>

#include <vector>

namespace platform {

namespace {

std::string Failure(const std::string& path, int code) {
    const char* text = GifErrorString(code);
    return "GifWriter: unable to write " + path + ": " + (text != nullptr ? text : "unknown error");
}

GifFileType* File(void* file) {
    return static_cast<GifFileType*>(file);
}

} // namespace

GifWriter::GifWriter(void* file, std::string path, int width, int height)
    : file_(file), path_(std::move(path)), width_(width), height_(height) {}

std::unique_ptr<GifWriter> GifWriter::Create(const std::string& path, int width, int height,
                                             std::span<const Rgb> palette, std::string& error) {
    if (width < 1 || height < 1 || width > 65535 || height > 65535 || palette.empty() ||
        palette.size() > 256) {
        error = "GifWriter: bad picture size or palette for " + path;
        return nullptr;
    }
    int code = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &code);
    if (gif == nullptr) {
        error = Failure(path, code);
        return nullptr;
    }
    std::unique_ptr<GifWriter> writer(new GifWriter(gif, path, width, height));
    // The palette's size must be a power of two; unused entries are black.
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(static_cast<size_t>(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (map == nullptr) {
        error = "GifWriter: out of memory for " + path;
        return nullptr;
    }
    EGifSetGifVersion(gif, true);
    int depth = 1;
    while ((1 << depth) < size) ++depth;
    const bool described = EGifPutScreenDesc(gif, width, height, depth, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // The application block that makes viewers loop: "NETSCAPE2.0", loop count 0 = for ever.
    static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    if (!described || EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof app, app) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_OK ||
        EGifPutExtensionTrailer(gif) != GIF_OK) {
        error = Failure(path, gif->Error);
        return nullptr;
    }
    return writer;
}

GifWriter::~GifWriter() {
    if (file_ != nullptr) EGifCloseFile(File(file_), nullptr);
}

bool GifWriter::AddFrame(const uint8_t* indices, int delayCentis, std::string& error) {
    GifFileType* gif = File(file_);
    if (gif == nullptr) {
        error = "GifWriter: " + path_ + " is closed";
        return false;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCentis < 0 ? 0 : (delayCentis > 65535 ? 65535 : delayCentis);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof block, block) != GIF_OK ||
        EGifPutImageDesc(gif, 0, 0, width_, height_, false, nullptr) != GIF_OK) {
        error = Failure(path_, gif->Error);
        return false;
    }
    // giflib takes the rows as writable buffers but does not change them.
    auto* pixels = const_cast<GifPixelType*>(indices);
    for (int y = 0; y < height_; ++y) {
        if (EGifPutLine(gif, pixels + static_cast<size_t>(y) * static_cast<size_t>(width_),
                        width_) != GIF_OK) {
            error = Failure(path_, gif->Error);
            return false;
        }
    }
    return true;
}

bool GifWriter::Close(std::string& error) {
    GifFileType* gif = File(file_);
    file_ = nullptr;
    if (gif == nullptr) return true;
    int code = 0;
    if (EGifCloseFile(gif, &code) != GIF_OK) {
        error = Failure(path_, code);
        return false;
    }
    return true;
}

} // namespace platform
