/*
 * Saves small pictures as PNG files and checks them by reading them back with libpng, which keeps
 * the check independent of the writer. One route goes from pens through a ColorMap to RGB, the
 * other writes RGB bytes as given. Both return an empty string on success and a message on
 * failure, so the tests compare with "" before they look at the file.
 */
#include "platform/PngWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Reads a PNG back as 8-bit RGB rows, with libpng's simplified interface.
std::vector<uint8_t> ReadRgb(const std::string& path, int& width, int& height) {
    // libpng needs the structure zeroed and its version set before the read begins. On failure the
    // result is empty and width and height keep the caller's values.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    // The format must be set first, because the size depends on it: 3 by 2 pixels in RGB take 18
    // bytes.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

// A file in the test program's scratch folder, which goes with its files at the end.
std::string TempPath(const char* name) {
    static const TempDir dir("vantor-png");
    return dir.File(std::string(name) + ".png");
}

TEST(PngWriter, PensBecomeTheColourMapsColours) {
    Bitmap bm(3, 2);
    ColorMap colors;
    const int red = colors.ObtainBestPen(0xFFFFFFFF, 0, 0);
    RasterPort rp(&bm);
    rp.SetAPen(static_cast<Pen>(red));
    rp.WritePixel(2, 0);
    rp.SetAPen(3);
    rp.WritePixel(0, 1);
    const std::string path = TempPath("pens");
    ASSERT_EQ(SavePng(rp, colors, path), "");
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = ReadRgb(path, width, height);
    std::remove(path.c_str());
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    // Row 0 is pen 0, pen 0, red; row 1 is pen 3, then pen 0 twice.
    const std::vector<uint8_t> expected = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFF, 0,    0,
                                           0x66, 0x88, 0xBB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(rgb, expected);
}

TEST(PngWriter, FailuresAreReported) {
    Bitmap bm(2, 2);
    ColorMap colors;
    const std::string bad = "/nonexistent-dir/picture.png";
    const std::string message = SavePng(bm, colors, bad);
    EXPECT_NE(message.find(bad), std::string::npos) << message;
    EXPECT_NE(message.find("SavePng"), std::string::npos);
    RasterPort none;
    EXPECT_EQ(SavePng(none, colors, TempPath("none")), "SavePng: no bitmap");
    // Opening /dev/full succeeds but writing to it fails as on a full disk, which tests errors
    // after the open. Systems without it skip this check.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_NE(SavePng(bm, colors, "/dev/full"), "");
    }
}

TEST(PngWriter, RgbPicturesAreWrittenAsTheyAreAndAlikeEveryTime) {
    const std::vector<uint8_t> rgb = {1, 2, 3, 250, 251, 252, 0, 0, 0,
                                      9, 8, 7, 100, 0,   200, 7, 7, 7};
    const std::string first = TempPath("rgb1");
    const std::string second = TempPath("rgb2");
    ASSERT_EQ(SavePngRgb(rgb.data(), 3, 2, first), "");
    ASSERT_EQ(SavePngRgb(rgb.data(), 3, 2, second), "");
    int width = 0, height = 0;
    EXPECT_EQ(ReadRgb(first, width, height), rgb);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // Returns the raw file contents, or nothing if the file cannot be opened. Two unreadable files
    // would compare equal, hence the separate check that the first is not empty.
    auto bytes = [](const std::string& path) {
        std::vector<char> data;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                data.insert(data.end(), buffer, buffer + n);
            std::fclose(f);
        }
        return data;
    };
    EXPECT_FALSE(bytes(first).empty());
    EXPECT_EQ(bytes(first), bytes(second));
    std::remove(first.c_str());
    std::remove(second.c_str());
    EXPECT_NE(SavePngRgb(rgb.data(), 0, 2, first), "");
    EXPECT_NE(SavePngRgb(rgb.data(), 3, 2, "/proc/no/such.png").find("/proc/no/such.png"),
              std::string::npos);
}

} // namespace
