/*
 * Turns pixels into a PNG file in steps: a raster port yields its bitmap, a bitmap is expanded
 * through the colour map into packed RGB bytes, and libpng writes those bytes from a table of row
 * pointers. Each step passes on the result string of the next, so success as an empty string comes
 * from SavePngRgb alone. A libpng failure comes back as a long jump into WriteRows, its text kept
 * in a PngFailure that SavePngRgb owns.
 */
#include "platform/PngWriter.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

namespace platform {

namespace {

struct PngFailure {
    char message[200] = "";
};

// libpng requires that this handler does not return, so it copies the text, cut to 199 characters,
// and then jumps.
void OnError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

// Without a handler libpng would print its warnings to the error output.
void OnWarning(png_structp, png_const_charp) {}

// Everything that libpng may jump out of lives here, with no objects that need
// destructors between the setjmp and the jumps.
bool WriteRows(FILE* file, png_bytep* rows, int width, int height, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnError, OnWarning);
    if (png == nullptr) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    // libpng reports its failures by a long jump back here; it has no other way.
    if (setjmp(png_jmpbuf(png))) { // NOLINT(cert-err52-cpp)
        // The file stays open here; SavePngRgb closes it after success and failure alike.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string SavePngRgb(const uint8_t* rgb, int width, int height, const std::string& path) {
    if (width < 1 || height < 1) return "SavePng: no picture for " + path;
    // Rows are packed without padding: at width 5 the stride is 15, so row 2 starts at byte 30.
    const size_t stride = static_cast<size_t>(width) * 3;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgb + static_cast<size_t>(y) * stride);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "SavePng: unable to open " + path + ": " + std::strerror(errno);
    PngFailure failure;
    const bool written = WriteRows(file, rows.data(), width, height, failure);
    // fclose flushes what stdio still buffers, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    if (!written) return "SavePng: unable to write " + path + ": " + failure.message;
    if (!closed) return "SavePng: unable to write " + path + ": " + std::strerror(errno);
    return "";
}

std::string SavePng(const Bitmap& bitmap, const ColorMap& colors, const std::string& path) {
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    // With a width or height of 0 this is empty, and SavePngRgb refuses the picture before it
    // opens the file.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    uint8_t* out = pixels.data();
    for (int y = 0; y < height; ++y) {
        const Pen* in = bitmap.Row(y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = colors.GetRGB(in[x]);
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
        }
    }
    return SavePngRgb(pixels.data(), width, height, path);
}

std::string SavePng(const RasterPort& port, const ColorMap& colors, const std::string& path) {
    if (port.GetBitMap() == nullptr) return "SavePng: no bitmap";
    return SavePng(*port.GetBitMap(), colors, path);
}

} // namespace platform
