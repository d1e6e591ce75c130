/*
 * Checks how a raster port draws text into a bitmap: pen position and baseline, draw modes,
 * clipping, measuring, soft styles and fonts plugged in through the font interface. The drawing
 * tests choose a mode or style, move the pen, draw a short string and compare the bitmap, turned
 * into rows of pen digits, with a picture written or built here. The built-in font is also checked
 * directly, through the dots of its glyphs.
 */
#include "platform/BuiltinFont.h"
#include "platform/RasterPort.h"

#include "PixelArt.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace platform;
using pixelart::Crop;
using pixelart::Picture;
using Art = std::vector<std::string>;

namespace {

// Eight rows of five characters: the string index is the cell column minus 1, and row 6, the last
// with dots, stands on the baseline.
const Art GlyphA = {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "....."};

// The expected picture: `background` everywhere, the cell of 8 by 8 at (x, top) in
// `cell` (unless 0), and the dots of the glyph (columns 1..5 of the cell) in `ink`.
Art Expected(int width, int height, int x, int top, const Art& glyph, char background, char cell,
             char ink) {
    // The cell must lie wholly inside the picture (x + 8 <= width, top + 8 <= height), because the
    // writes below are not range-checked.
    Art art(static_cast<size_t>(height), std::string(static_cast<size_t>(width), background));
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // The column test comes first, so c - 1 indexes just 0 to 4 of the row string.
            const bool dot = c >= 1 && c <= 5 && glyph[static_cast<size_t>(r)][c - 1] == '#';
            char& p = art[static_cast<size_t>(top) + static_cast<size_t>(r)]
                         [static_cast<size_t>(x) + static_cast<size_t>(c)];
            if (dot)
                p = ink;
            else if (cell != 0)
                p = cell;
        }
    return art;
}

TEST(Text, GlyphStandsOnTheBaselineAtThePenPosition) {
    Bitmap bm(12, 11);
    bm.Clear(4);
    RasterPort rp(&bm);
    rp.SetAPen(1);
    // Pen B gets a colour that must not show: Jam1 leaves the gaps between the dots untouched,
    // hence cell 0 in the expected picture.
    rp.SetBPen(2);
    rp.SetDrMd(DrawMode::Jam1);
    rp.Move(2, 8);
    rp.Text("A");
    // Baseline on row 6 of the cell: the cell's top is 8 - 6 = 2.
    EXPECT_EQ(Picture(bm), Expected(12, 11, 2, 2, GlyphA, '4', 0, '1'));
    EXPECT_EQ(rp.CpX(), 10);
    EXPECT_EQ(rp.CpY(), 8);
}

TEST(Text, BothPensPaintTheWholeCell) {
    Bitmap bm(12, 11);
    bm.Clear(4);
    RasterPort rp(&bm);
    rp.SetAPen(1);
    rp.SetBPen(2);
    rp.SetDrMd(DrawMode::Jam2);
    rp.Move(3, 7);
    rp.Text("A");
    EXPECT_EQ(Picture(bm), Expected(12, 11, 3, 1, GlyphA, '4', '2', '1'));
    // The second drawing goes over the first without clearing, so it passes only if dots and gaps
    // are both repainted, with the two pens exchanged.
    rp.SetDrMd(DrawMode::InverseVideo);
    rp.Move(3, 7);
    rp.Text("A");
    EXPECT_EQ(Picture(bm), Expected(12, 11, 3, 1, GlyphA, '4', '1', '2'));
}

TEST(Text, ClippedAtEveryEdgeLikeUnclipped) {
    // In turn: cut at the left and top, cut at the top and right, wholly below, only the end of
    // the last cell visible, wholly to the right, wholly above.
    const int positions[][2] = {{-5, 3}, {3, 2}, {1, 12}, {-20, 4}, {30, 4}, {2, -2}};
    for (const auto& p : positions) {
        Bitmap small(10, 6), large(90, 86);
        RasterPort s(&small), l(&large);
        for (RasterPort* rp : {&s, &l}) {
            rp->SetAPen(1);
            rp->SetBPen(2);
            rp->SetDrMd(DrawMode::Jam2);
        }
        s.Move(p[0], p[1]);
        // The offset of 40 gives the large bitmap room around the cropped part. For {-5, 3} its
        // text starts at x 35 and the crop at 40, so both pictures lose the same five columns.
        l.Move(p[0] + 40, p[1] + 40);
        s.Text("Wg!");
        l.Text("Wg!");
        EXPECT_EQ(Picture(small), Crop(large, 40, 40, 10, 6)) << p[0] << "," << p[1];
        // The pen advances by three cells of 8 even when nothing was visible.
        EXPECT_EQ(s.CpX(), p[0] + 24);
    }
}

TEST(Text, LengthAndExtent) {
    // Measuring needs only the font and style, so this port has no bitmap.
    RasterPort rp;
    EXPECT_EQ(rp.TextLength("Hello"), 40);
    EXPECT_EQ(rp.TextLength(""), 0);
    const TextExtentInfo e = rp.TextExtent("Hello");
    EXPECT_EQ(e.width, 40);
    EXPECT_EQ(e.height, 8);
    // The limits are inclusive and relative to the pen: 40 columns are 0 to 39, and 8 rows with
    // the baseline on row 6 are -6 to 1.
    EXPECT_EQ(e.minX, 0);
    EXPECT_EQ(e.maxX, 39);
    EXPECT_EQ(e.minY, -6);
    EXPECT_EQ(e.maxY, 1);
    // Bold widens each character by one column: 5 * 9 = 45.
    rp.SetSoftStyle(StyleBold, StyleBold);
    EXPECT_EQ(rp.TextLength("Hello"), 45);
    EXPECT_EQ(rp.TextExtent("Hello").maxX, 44);
}

TEST(Text, SoftStyles) {
    Bitmap bm(10, 10);
    RasterPort rp(&bm);
    rp.SetDrMd(DrawMode::Jam1);
    // The second argument masks the first: bold is requested but not enabled, italic enabled but
    // not requested, so underlining alone takes effect and is returned.
    EXPECT_EQ(rp.SetSoftStyle(StyleUnderlined | StyleBold, StyleUnderlined | StyleItalic),
              StyleUnderlined);
    rp.Move(0, 5);
    rp.Text(" ");
    // The underline is the row below the baseline across the cell.
    Art expected(10, "..........");
    expected[6] = "11111111..";
    EXPECT_EQ(Picture(bm), expected);
    EXPECT_EQ(rp.CpX(), 8);

    Bitmap bold(10, 8);
    RasterPort b(&bold);
    b.SetSoftStyle(StyleBold, ~0u);
    b.SetDrMd(DrawMode::Jam1);
    b.Move(0, 6);
    b.Text("|");
    // The bar of column 3 smeared into column 4; the cell is one wider.
    EXPECT_EQ(Picture(bold)[0], "...11.....");
    EXPECT_EQ(Picture(bold)[6], "...11.....");
    EXPECT_EQ(b.CpX(), 9);
}

TEST(Text, ItalicSlantsRowsAboveTheBaseline) {
    Bitmap bm(10, 8);
    RasterPort rp(&bm);
    rp.SetSoftStyle(StyleItalic, StyleItalic);
    rp.SetDrMd(DrawMode::Jam1);
    rp.Move(0, 6);
    // Rows 0 to 6 shift by half their distance from the baseline, rounded down: 3, 2, 2, 1, 1, 0,
    // 0. The bar thus starts in column 6 and ends in column 3.
    rp.Text("|");
    // The bar of column 3 leans right by half the height above the baseline.
    EXPECT_EQ(Picture(bm), (Art{"......1...", ".....1....", ".....1....", "....1.....",
                                "....1.....", "...1......", "...1......", ".........."}));
    EXPECT_EQ(rp.CpX(), 8);
    // The advance stays 8, but the top row's lean of 3 reaches past the cell, so the extent grows.
    EXPECT_EQ(rp.TextExtent("|").maxX, 7 + 3);
}

TEST(BuiltinFont, EveryPrintableCharacterHasItsOwnGlyph) {
    const Font& font = BuiltinFont();
    EXPECT_EQ(font.Height(), 8);
    EXPECT_EQ(font.Baseline(), 6);
    std::set<std::vector<uint8_t>> seen;
    for (int c = 32; c <= 126; ++c) {
        const Glyph g = font.GetGlyph(static_cast<unsigned char>(c));
        // A wrong width ends the test here, because the copy below reads 64 bytes as 8 rows of 8.
        ASSERT_EQ(g.width, 8);
        EXPECT_EQ(g.advance, 8);
        std::vector<uint8_t> dots(g.dots, g.dots + 64);
        int count = 0;
        for (int r = 0; r < 8; ++r)
            for (int x = 0; x < 8; ++x) {
                count += dots[static_cast<size_t>(r) * 8 + static_cast<size_t>(x)];
                // Column 0 and columns 6, 7 stay empty: characters never touch.
                if (x == 0 || x >= 6) {
                    EXPECT_EQ(dots[static_cast<size_t>(r * 8 + x)], 0) << c;
                }
            }
        EXPECT_EQ(count == 0, c == ' ') << static_cast<char>(c);
        // The set refuses a pattern it already holds, which reveals two characters that look
        // alike.
        EXPECT_TRUE(seen.insert(dots).second) << "duplicate glyph for " << static_cast<char>(c);
    }
    // Codes outside printable ASCII share one substitute box.
    const Glyph box = font.GetGlyph(200);
    const Glyph tab = font.GetGlyph('\t');
    // Compares pointers, not contents: both codes must return the same dot array.
    EXPECT_EQ(box.dots, tab.dots);
    EXPECT_EQ(seen.count(std::vector<uint8_t>(box.dots, box.dots + 64)), 0u);
}

// A tiny font with its own height, baseline, offset and advance.
class TwoDotFont final : public Font {
  public:
    const std::string& Name() const override { return name_; }
    int Height() const override { return 3; }
    int Baseline() const override { return 1; }
    // Every code gives the same glyph, two dots wide, set one column right of the pen, with an
    // advance of 4. It points into this object, so the font must outlive the glyph.
    Glyph GetGlyph(unsigned char) const override { return Glyph{dots_, 2, 1, 4}; }

  private:
    std::string name_ = "two.font";
    const uint8_t dots_[6] = {1, 0, 0, 1, 1, 1};
};

TEST(Text, OtherFontsThroughTheFontInterface) {
    TwoDotFont font;
    Bitmap bm(9, 4);
    RasterPort rp(&bm);
    rp.SetFont(&font);
    rp.SetDrMd(DrawMode::Jam2);
    rp.SetAPen(1);
    rp.SetBPen(2);
    rp.Move(0, 2);
    rp.Text("xy");
    // The baseline is row 1 of the cell, so its top is 2 - 1 = 1 and row 0 stays clear. Each
    // advance of 4 is one gap, two dot columns and one gap, and the gaps take pen B.
    EXPECT_EQ(Picture(bm), (Art{".........", "21222122.", "22122212.", "21122112."}));
    EXPECT_EQ(rp.TextLength("abc"), 12);
    EXPECT_EQ(rp.TextExtent("a").minY, -1);
    // A null font selects the built-in one again.
    rp.SetFont(nullptr);
    EXPECT_EQ(rp.GetFont().Name(), "builtin.font");
}

} // namespace
