#include "platform/GifWriter.h"

#include "platform/ChangedBox.h"
#include "platform/GifLzw.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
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

GifWriter::GifWriter(void* file, std::string path, int width, int height, int transparent)
    : file_(file), path_(std::move(path)), width_(width), height_(height),
      transparent_(transparent) {}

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
    // The palette's size must be a power of two; unused entries are black. One entry past
    // the colours is kept free when it can be, for the pixels a frame leaves unchanged.
    const int needed = static_cast<int>(palette.size()) + (palette.size() < 256 ? 1 : 0);
    int size = 2;
    while (size < needed) size *= 2;
    const int transparent = palette.size() < 256 ? static_cast<int>(palette.size()) : -1;
    std::unique_ptr<GifWriter> writer(new GifWriter(gif, path, width, height, transparent));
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
    // giflib writes this code size (the palette's bits, at least 2) before each image.
    writer->codeSize_ = depth < 2 ? 2 : depth;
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
    const size_t w = static_cast<size_t>(width_);
    const size_t h = static_cast<size_t>(height_);
    // The rectangle that holds every pixel that differs from the frame shown before; the
    // first frame is whole.
    size_t x0 = 0, y0 = 0, x1 = w, y1 = h; // x1, y1 past the end
    const bool whole = shown_.empty();
    if (!whole) {
        const Box box = ChangedBox(indices, shown_.data(), width_, height_);
        x0 = static_cast<size_t>(box.x);
        y0 = static_cast<size_t>(box.y);
        x1 = x0 + static_cast<size_t>(box.width);
        y1 = y0 + static_cast<size_t>(box.height);
        // An unchanged frame still takes its time: one pixel that changes nothing.
        if (box.width == 0) {
            x0 = y0 = 0;
            x1 = y1 = 1;
        }
    }
    const size_t boxWidth = x1 - x0;
    // Inside the rectangle, unchanged pixels take the free entry (when there is one), which
    // draws nothing: long runs of one index that compress well.
    const bool transparency = !whole && transparent_ >= 0;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCentis < 0 ? 0 : (delayCentis > 65535 ? 65535 : delayCentis);
    control.TransparentColor = transparency ? transparent_ : NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof block, block) != GIF_OK ||
        EGifPutImageDesc(gif, static_cast<int>(x0), static_cast<int>(y0),
                         static_cast<int>(boxWidth), static_cast<int>(y1 - y0), false,
                         nullptr) != GIF_OK) {
        error = Failure(path_, gif->Error);
        return false;
    }
    box_.resize(boxWidth * (y1 - y0));
    for (size_t y = y0; y < y1; ++y) {
        const uint8_t* now = indices + y * w + x0;
        uint8_t* line = box_.data() + (y - y0) * boxWidth;
        if (transparency) {
            const uint8_t* before = shown_.data() + y * w + x0;
            const auto free = static_cast<uint8_t>(transparent_);
            for (size_t x = 0; x < boxWidth; ++x) line[x] = now[x] == before[x] ? free : now[x];
        } else {
            std::memcpy(line, now, boxWidth);
        }
    }
    // The pixels are coded here and handed to giflib as finished blocks of at most 255
    // bytes; giflib has already written the code size byte with the image descriptor.
    codes_.clear();
    GifLzw::Encode(box_.data(), box_.size(), codeSize_, codes_);
    GifByteType chunk[256];
    bool written = true;
    for (size_t at = 0; at < codes_.size() && written; at += 255) {
        const size_t n = std::min<size_t>(255, codes_.size() - at);
        chunk[0] = static_cast<GifByteType>(n);
        std::memcpy(chunk + 1, codes_.data() + at, n);
        written =
            (at == 0 ? EGifPutCode(gif, codeSize_, chunk) : EGifPutCodeNext(gif, chunk)) == GIF_OK;
    }
    if (!written || EGifPutCodeNext(gif, nullptr) != GIF_OK) {
        error = Failure(path_, gif->Error);
        return false;
    }
    if (whole) shown_.resize(w * h);
    for (size_t y = y0; y < y1; ++y)
        std::memcpy(shown_.data() + y * w + x0, indices + y * w + x0, boxWidth);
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
