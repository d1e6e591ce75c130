#include "platform/GifWriter.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::GifWriter;
using platform::Rgb;

std::string TempPath(const char* name) {
    return std::string(::testing::TempDir()) + name + std::to_string(getpid()) + ".gif";
}

TEST(GifWriter, FramesPaletteAndDelaysComeBackAsWritten) {
    const std::vector<Rgb> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
    const std::vector<std::vector<uint8_t>> frames = {{0, 1, 2, 2, 1, 0}, {2, 2, 2, 0, 0, 1}};
    const int delays[] = {7, 300};
    const std::string path = TempPath("frames");
    std::string error;
    auto gif = GifWriter::Create(path, 3, 2, palette, error);
    ASSERT_NE(gif, nullptr) << error;
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_TRUE(gif->AddFrame(frames[i].data(), delays[i], error)) << error;
    ASSERT_TRUE(gif->Close(error)) << error;

    int code = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &code);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(DGifSlurp(file), GIF_OK);
    EXPECT_EQ(file->SWidth, 3);
    EXPECT_EQ(file->SHeight, 2);
    ASSERT_NE(file->SColorMap, nullptr);
    EXPECT_EQ(file->SColorMap->ColorCount, 4) << "padded to a power of two";
    for (size_t i = 0; i < palette.size(); ++i) {
        const GifColorType c = file->SColorMap->Colors[i];
        EXPECT_EQ((Rgb{c.Red, c.Green, c.Blue}), palette[i]) << i;
    }
    ASSERT_EQ(file->ImageCount, 2);
    for (int k = 0; k < 2; ++k) {
        const std::vector<uint8_t> bits(file->SavedImages[k].RasterBits,
                                        file->SavedImages[k].RasterBits + 6);
        EXPECT_EQ(bits, frames[static_cast<size_t>(k)]) << k;
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(file, k, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, delays[k]);
    }
    DGifCloseFile(file, &code);
    std::remove(path.c_str());
}

TEST(GifWriter, RefusalsNameTheFile) {
    const std::vector<Rgb> palette = {{0, 0, 0}};
    std::string error;
    EXPECT_EQ(GifWriter::Create("/proc/no/such.gif", 2, 2, palette, error), nullptr);
    EXPECT_NE(error.find("/proc/no/such.gif"), std::string::npos) << error;
    EXPECT_EQ(GifWriter::Create(TempPath("empty"), 2, 2, {}, error), nullptr);
    EXPECT_EQ(GifWriter::Create(TempPath("empty"), 0, 2, palette, error), nullptr);
}

} // namespace
