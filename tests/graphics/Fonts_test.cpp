#include "graphics/FontSupport.h"

#include "GraphicsFixture.h"
#include "platform/BuiltinFont.h"
#include "platform/FreeTypeFont.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace FontSupport;

class FontsTest : public graphics_test::GraphicsTest {};

// The lowest and highest rows of a glyph that hold a dot (-1 when none).
std::pair<int, int> DotRows(const platform::Font& font, unsigned char c) {
    const platform::Glyph g = font.GetGlyph(c);
    int lo = -1, hi = -1;
    for (int r = 0; r < font.Height(); ++r)
        for (int x = 0; x < g.width; ++x)
            if (g.dots[r * g.width + x] != 0) {
                if (lo < 0) lo = r;
                hi = r;
            }
    return {lo, hi};
}

TEST_F(FontsTest, FamiliesGiveTheirHeights) {
    for (uint8_t size = 0; size < NumSizes; ++size) {
        for (uint8_t family = 0; family < NumFamilies; ++family) {
            const platform::Font* font = nullptr;
            ASSERT_TRUE(AccessFont(family, size, 0, true, nullptr, font))
                << int(family) << " " << int(size);
            EXPECT_EQ(font->Height(), FontFamilies[size][family].height);
            EXPECT_EQ(font->Name(), size == 2 && family == 0
                                        ? platform::BuiltinFont().Name()
                                        : std::string(FontFamilies[size][family].name));
        }
    }
    const platform::Font* font = nullptr;
    EXPECT_FALSE(AccessFont(3, 0, 0, true, nullptr, font));
    EXPECT_FALSE(AccessFont(0, 5, 0, true, nullptr, font));
    EXPECT_EQ(&platform::BuiltinFont(), (AccessFont(0, 2, 0, true, nullptr, font), font));
    // Without loading from disk only what is in memory can be had.
    EXPECT_FALSE(AccessSpecificFont("CGTimes.font", 13, 0, false, nullptr, font));
    EXPECT_FALSE(AccessSpecificFont("nosuch.font", 13, 0, true, nullptr, font));
}

TEST_F(FontsTest, FixedWidthFaceAndBaseline) {
    const platform::Font* font = nullptr;
    ASSERT_TRUE(AccessFont(0, 3, 0, true, nullptr, font));
    EXPECT_EQ(font->Advance('i'), font->Advance('W'));
    EXPECT_GT(font->Advance('i'), 0);
    // Capitals stand on the baseline row; descenders go below it.
    EXPECT_EQ(DotRows(*font, 'H').second, font->Baseline());
    EXPECT_GT(DotRows(*font, 'g').second, font->Baseline());
    EXPECT_LT(font->Baseline(), font->Height());
    const platform::Font* serif = nullptr;
    ASSERT_TRUE(AccessFont(1, 3, 0, true, nullptr, serif));
    EXPECT_NE(serif->Advance('i'), serif->Advance('W'));
    EXPECT_EQ(DotRows(*serif, 'H').second, serif->Baseline());
}

TEST_F(FontsTest, CacheCountsUses) {
    const platform::Font* a = nullptr;
    const platform::Font* b = nullptr;
    ASSERT_TRUE(AccessFont(1, 1, 0, true, nullptr, a));
    ASSERT_TRUE(AccessFont(1, 1, 0, true, nullptr, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(FontUseCount(a), 2);
    // Family 2's face is italic by itself: it is taken when no exact match exists, and
    // once loaded it is not loaded again.
    const platform::Font* c = nullptr;
    const platform::Font* d = nullptr;
    ASSERT_TRUE(AccessFont(2, 0, 0, true, nullptr, c));
    ASSERT_TRUE(AccessFont(2, 0, 0, true, nullptr, d));
    EXPECT_EQ(c, d);
    FsCloseFont(a);
    EXPECT_EQ(FontUseCount(a), 1);
    FsCloseFont(a);
    EXPECT_EQ(FontUseCount(a), 0);
    // Closing it once more is a cache inconsistency.
    EXPECT_EQ(graphics_test::HaltMessage([&] { FsCloseFont(a); }),
              "FontSupport: closing a font that is not open");
}

TEST_F(FontsTest, TextIsDrawnInPensOnlyWithAlgorithmicStyles) {
    platform::Bitmap bitmap(200, 40);
    platform::RasterPort rp(&bitmap);
    const platform::Font* font = nullptr;
    ASSERT_TRUE(AccessFont(1, 4, 0, true, &rp, font));
    EXPECT_EQ(&rp.GetFont(), font);
    const int plain = rp.TextLength("Vantor");
    rp.SetAPen(7);
    rp.SetDrMd(platform::DrawMode::Jam1);
    rp.Move(2, 30);
    rp.Text("Vantor");
    std::set<int> pens;
    int lowest = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            pens.insert(bitmap.Row(y)[x]);
            if (bitmap.Row(y)[x] == 7) lowest = y;
        }
    EXPECT_EQ(pens, (std::set<int>{0, 7}));
    EXPECT_EQ(lowest, 30); // No descender in the word: it stands on the current row.
    // Asking for bold adds it algorithmically: one more column per character.
    ASSERT_TRUE(AccessFont(1, 4, platform::StyleBold, true, &rp, font));
    EXPECT_EQ(rp.GetSoftStyle() & platform::StyleBold, platform::StyleBold);
    EXPECT_EQ(rp.TextLength("Vantor"), plain + 6);
    // Both pens: the cells take the background pen.
    platform::Bitmap both(200, 40);
    platform::RasterPort rp2(&both);
    rp2.SetFont(font);
    rp2.SetAPen(3);
    rp2.SetBPen(4);
    rp2.SetDrMd(platform::DrawMode::Jam2);
    rp2.Move(0, 30);
    rp2.Text("ab");
    EXPECT_EQ(both.Row(30 - font->Baseline())[0], 4);
}

TEST(FreeTypeFontTest, UnknownFamilyOrHeightGivesNoFont) {
    EXPECT_EQ(platform::OpenFreeTypeFont("No Such Family 123", 12, "x"), nullptr);
    EXPECT_EQ(platform::OpenFreeTypeFont("DejaVu Serif", 0, "x"), nullptr);
    EXPECT_EQ(platform::OpenFreeTypeFont("DejaVu Serif", 100000, "x"), nullptr);
    EXPECT_FALSE(platform::FindFontFile("DejaVu Sans Mono").empty());
    // The search closes and opens again.
    platform::CloseFontSearch();
    EXPECT_FALSE(platform::FindFontFile("DejaVu Serif").empty());
    platform::CloseFontSearch();
}

} // namespace
