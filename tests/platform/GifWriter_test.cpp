/*
 * Writes small GIF files with GifWriter, reads them back with giflib and compares what a viewer
 * would show with the frames that went in. WriteAndRead does the round trip and replays the images
 * onto one canvas, so a frame stored as a small rectangle can still be compared whole. It reports
 * trouble through Written's error, which the tests check before they touch the file handle, and on
 * success they own that handle and close it.
 */
#include "platform/GifWriter.h"
#include "tests/support/TempDir.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using platform::GifWriter;
using platform::Rgb;

// A file in the test program's scratch folder, which goes with its files at the end.
std::string TempPath(const char* name) {
    static const TempDir dir("vantor-gif");
    return dir.File(std::string(name) + ".gif");
}

struct Written {
    std::string error;
    // giflib's handle with the decoded images, owned by the caller, who closes it with
    // DGifCloseFile after the last look at them.
    GifFileType* file = nullptr;
    std::vector<std::vector<uint8_t>> shown; // each frame as a decoder shows it
};

// Writes the frames, reads the file back with giflib and draws each frame over the one
// before as a viewer does (its rectangle, transparent pixels left alone).
Written WriteAndRead(const std::string& path, int width, int height,
                     const std::vector<Rgb>& palette,
                     const std::vector<std::vector<uint8_t>>& frames,
                     const std::vector<int>& delays) {
    // Deletes the file on every way out. It is declared before the writer and so runs after the
    // writer is gone. On success DGifSlurp has by then loaded the images into memory, so the
    // handle stays useful without the file.
    struct Remove {
        std::string path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{path};
    Written w;
    auto gif = GifWriter::Create(path, width, height, palette, w.error);
    if (gif == nullptr) return w;
    for (size_t i = 0; i < frames.size(); ++i)
        if (!gif->AddFrame(frames[i].data(), delays[i], w.error)) return w;
    if (!gif->Close(w.error)) return w;
    int code = 0;
    w.file = DGifOpenFileName(path.c_str(), &code);
    if (w.file == nullptr || DGifSlurp(w.file) != GIF_OK) {
        w.error = "giflib cannot read back " + path;
        return w;
    }
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int k = 0; k < w.file->ImageCount; ++k) {
        const SavedImage& image = w.file->SavedImages[k];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(w.file, k, &control);
        const GifImageDesc& d = image.ImageDesc;
        if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > width || d.Top + d.Height > height) {
            w.error = "frame " + std::to_string(k) + " lies outside the picture";
            return w;
        }
        // The replay leaves a frame in place for the next one. Other disposal modes would need the
        // canvas cleared or restored, so they count as errors here.
        if (control.DisposalMode != DISPOSE_DO_NOT &&
            control.DisposalMode != DISPOSAL_UNSPECIFIED) {
            w.error = "frame " + std::to_string(k) + " is disposed of";
            return w;
        }
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const uint8_t index = image.RasterBits[y * d.Width + x];
                // For a frame without transparency giflib gives -1 here, which no byte equals, so
                // all its pixels are drawn.
                if (index != control.TransparentColor)
                    canvas[static_cast<size_t>(d.Top + y) * static_cast<size_t>(width) +
                           static_cast<size_t>(d.Left + x)] = index;
            }
        w.shown.push_back(canvas);
    }
    return w;
}

TEST(GifWriter, FramesPaletteAndDelaysComeBackAsWritten) {
    struct Case {
        const char* what;
        int width, height;
        size_t colours;
        // With the free entry, 4 colours need 5 places and so a table of 8, while 3 fit in 4. With
        // 256 colours there is no room for one.
        int paletteSize; // as written: a power of two with a free entry below 256 colours
        std::vector<std::vector<uint8_t>> frames;
    };
    const Case cases[] = {
        {"every pixel changes", 3, 2, 3, 4, {{0, 1, 2, 2, 1, 0}, {2, 2, 2, 0, 0, 1}}},
        {"unchanged frames keep their time",
         3,
         2,
         3,
         4,
         {{0, 1, 2, 2, 1, 0}, {0, 1, 2, 2, 1, 0}, {0, 1, 2, 2, 1, 0}}},
        {"corners change",
         3,
         2,
         4,
         8,
         {{0, 1, 2, 2, 1, 0}, {3, 1, 2, 2, 1, 0}, {3, 1, 2, 2, 1, 3}, {0, 1, 2, 2, 1, 0}}},
        {"back to an older colour", 2, 2, 2, 4, {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 0, 0}}},
        {"no free entry", 2, 2, 256, 256, {{0, 255, 7, 0}, {0, 255, 8, 0}, {9, 255, 8, 9}}},
        {"one column", 1, 3, 2, 4, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<Rgb> palette;
        for (size_t i = 0; i < c.colours; ++i)
            palette.push_back(Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 9});
        // The delays run 7, 307, 607 and so on, so from the second frame they need both bytes of
        // the GIF delay field.
        std::vector<int> delays;
        for (size_t i = 0; i < c.frames.size(); ++i)
            delays.push_back(static_cast<int>(7 + 300 * i));
        const std::string path = TempPath("frames");
        Written w = WriteAndRead(path, c.width, c.height, palette, c.frames, delays);
        ASSERT_EQ(w.error, "") << c.what;
        EXPECT_EQ(w.file->SWidth, c.width) << c.what;
        EXPECT_EQ(w.file->SHeight, c.height) << c.what;
        ASSERT_NE(w.file->SColorMap, nullptr) << c.what;
        EXPECT_EQ(w.file->SColorMap->ColorCount, c.paletteSize) << c.what;
        for (size_t i = 0; i < palette.size(); ++i) {
            const GifColorType col = w.file->SColorMap->Colors[i];
            EXPECT_EQ((Rgb{col.Red, col.Green, col.Blue}), palette[i]) << c.what << " " << i;
        }
        EXPECT_EQ(w.shown, c.frames) << c.what;
        for (int k = 0; k < w.file->ImageCount; ++k) {
            GraphicsControlBlock control{};
            ASSERT_EQ(DGifSavedExtensionToGCB(w.file, k, &control), GIF_OK);
            EXPECT_EQ(control.DelayTime, delays[static_cast<size_t>(k)]) << c.what << " " << k;
            EXPECT_EQ(w.file->SavedImages[k].ImageDesc.ColorMap, nullptr) << "no local palette";
        }
        int code = 0;
        DGifCloseFile(w.file, &code);
        std::remove(path.c_str());
    }
}

TEST(GifWriter, LaterFramesHoldOnlyTheChangedRectangle) {
    const int width = 64, height = 48;
    const std::vector<Rgb> palette = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
    std::vector<std::vector<uint8_t>> frames(
        4, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0));
    frames[1][5 * width + 10] = 1;  // (10, 5)
    frames[1][30 * width + 20] = 2; // (20, 30)
    frames[2] = frames[1];
    frames[3] = frames[1];
    frames[3][47 * width + 63] = 1;
    struct Box {
        int left, top, width, height;
    };
    // Frame 1 changes (10, 5) and (20, 30), so its box is 20 - 10 + 1 = 11 wide and 30 - 5 + 1 =
    // 26 high. Frame 2 changes nothing and still gets one pixel, and frame 3 changes the bottom
    // right corner.
    const Box boxes[] = {{0, 0, 64, 48}, {10, 5, 11, 26}, {0, 0, 1, 1}, {63, 47, 1, 1}};
    const std::string path = TempPath("boxes");
    Written w = WriteAndRead(path, width, height, palette, frames, {4, 4, 4, 4});
    ASSERT_EQ(w.error, "");
    ASSERT_EQ(w.file->ImageCount, 4);
    EXPECT_EQ(w.shown, frames);
    for (int k = 0; k < 4; ++k) {
        const GifImageDesc& d = w.file->SavedImages[k].ImageDesc;
        const Box& b = boxes[k];
        EXPECT_EQ((std::vector<int>{d.Left, d.Top, d.Width, d.Height}),
                  (std::vector<int>{b.left, b.top, b.width, b.height}))
            << "frame " << k;
    }
    // Inside the rectangle only the changed pixels carry a colour.
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(w.file, 1, &control), GIF_OK);
    // Colours 0 to 2 are in use, which makes 3 the free entry of the table of 4.
    EXPECT_EQ(control.TransparentColor, 3);
    const SavedImage& second = w.file->SavedImages[1];
    const long coloured = std::count_if(second.RasterBits, second.RasterBits + ptrdiff_t{11} * 26,
                                        [](uint8_t i) { return i != 3; });
    EXPECT_EQ(coloured, 2);
    int code = 0;
    DGifCloseFile(w.file, &code);
    std::remove(path.c_str());
}

// The writer's own LZW coder against giflib's decoder: every length up to a few code
// width changes, and noise that fills the dictionary many times over at each code size.
TEST(GifWriter, PixelsOfEveryLengthAndPaletteDecodeExactly) {
    struct Case {
        int width, height;
        size_t colours;
        uint32_t seed;
    };
    std::vector<Case> cases;
    for (int n = 1; n <= 600; ++n) cases.push_back({n, 1, 3, static_cast<uint32_t>(n)});
    // The counts lie around the steps in code size: 15 colours and the free entry fit in 16, 16
    // colours need 32. A picture of 60000 pixels is far more than the 4096 codes a GIF dictionary
    // can hold.
    for (size_t colours : {1, 2, 7, 15, 16, 100, 255, 256})
        cases.push_back({300, 200, colours, static_cast<uint32_t>(colours)});
    for (const Case& c : cases) {
        std::vector<Rgb> palette;
        for (size_t i = 0; i < c.colours; ++i)
            palette.push_back(Rgb{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i / 2)});
        uint32_t state = c.seed * 2654435761u + 1;
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
        for (uint8_t& p : pixels) {
            // The low bits of such a generator repeat after a few steps, so both the repeat choice
            // and the colour are taken from higher bits.
            state = state * 1103515245u + 12345u;
            // Runs as well as noise: a quarter of the pixels repeat the one before.
            const bool repeat = &p != pixels.data() && ((state >> 8) & 3) == 0;
            p = repeat ? *(&p - 1) : static_cast<uint8_t>((state >> 16) % c.colours);
        }
        const std::string path = TempPath("lengths");
        Written w = WriteAndRead(path, c.width, c.height, palette, {pixels}, {1});
        ASSERT_EQ(w.error, "") << c.width << "x" << c.height << ", " << c.colours << " colours";
        ASSERT_EQ(w.shown.size(), 1u);
        EXPECT_TRUE(w.shown[0] == pixels)
            << c.width << "x" << c.height << ", " << c.colours << " colours";
        int code = 0;
        DGifCloseFile(w.file, &code);
    }
}

TEST(GifWriter, RefusalsNameTheFile) {
    const std::vector<Rgb> palette = {{0, 0, 0}};
    std::string error;
    // Linux does not let a folder be made under /proc, so opening this path fails even for root.
    EXPECT_EQ(GifWriter::Create("/proc/no/such.gif", 2, 2, palette, error), nullptr);
    EXPECT_NE(error.find("/proc/no/such.gif"), std::string::npos) << error;
    EXPECT_EQ(GifWriter::Create(TempPath("empty"), 2, 2, {}, error), nullptr);
    EXPECT_EQ(GifWriter::Create(TempPath("empty"), 0, 2, palette, error), nullptr);
}

} // namespace
