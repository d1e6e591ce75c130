/*
 * Draws on small bitmaps and compares the result with pictures written as text, or with the same
 * picture obtained another way. A RasterPort draws on the bitmap it points to, using its pens,
 * mode, patterns and position. Area fills need a vertex buffer and a temporary raster attached
 * first; AreaEllipse then records shapes and AreaEnd fills them. Clipping tests draw one figure on
 * a small and a large bitmap and compare the part they share. Complement mode recurs because a
 * pixel written twice flips back, which a plain pen would hide.
 */
#include "platform/RasterPort.h"

#include "PixelArt.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace platform;
using pixelart::Crop;
using pixelart::Picture;
using Art = std::vector<std::string>;

namespace {

// A 16 by 1 bitmap in pen 5, drawn over by a line with pattern 0xF0F0, pens 2 and 3.
Art PatternLine(DrawMode mode) {
    Bitmap bm(16, 1);
    bm.Clear(5);
    RasterPort rp(&bm);
    rp.SetAPen(2);
    rp.SetBPen(3);
    rp.SetDrMd(mode);
    rp.SetDrPt(0xF0F0);
    rp.Move(0, 0);
    rp.Draw(15, 0);
    return Picture(bm);
}

TEST(DrawModes, EachModeTreatsSetAndClearDotsItsOwnWay) {
    // The pattern reads 1111 0000 twice from its top bit. Flipping pen 5 gives 250, which PenChar
    // shows as '*', and clear dots keep pen 5. InverseVideo swaps the pens, so set dots take B pen
    // 3 and clear dots A pen 2.
    const std::string complemented(4, pixelart::PenChar(5 ^ 0xFF));
    EXPECT_EQ(PatternLine(DrawMode::Jam1), Art{"2222555522225555"});
    EXPECT_EQ(PatternLine(DrawMode::Jam2), Art{"2222333322223333"});
    EXPECT_EQ(PatternLine(DrawMode::Complement),
              Art{complemented + "5555" + complemented + "5555"});
    EXPECT_EQ(PatternLine(DrawMode::InverseVideo), Art{"3333222233332222"});
}

TEST(DrawModes, ComplementTwiceRestores) {
    Bitmap bm(4, 1);
    bm.Row(0)[1] = 7;
    RasterPort rp(&bm);
    rp.SetDrMd(DrawMode::Complement);
    rp.RectFill(0, 0, 3, 0);
    // Picture shows pens from 36 up all as '*', so the flipped values are read directly: 7 becomes
    // 248 and 0 becomes 255.
    EXPECT_EQ(rp.ReadPixel(1, 0), 7 ^ 0xFF);
    EXPECT_EQ(rp.ReadPixel(0, 0), 0xFF);
    rp.RectFill(0, 0, 3, 0);
    EXPECT_EQ(Picture(bm), Art{".7.."});
}

TEST(Pixels, WriteAndReadInsideAndOutside) {
    Bitmap bm(3, 2);
    RasterPort rp(&bm);
    rp.SetAPen(4);
    EXPECT_EQ(rp.WritePixel(2, 1), 0);
    EXPECT_EQ(rp.ReadPixel(2, 1), 4);
    // Columns end at 2 and rows at 1, so 3 and 2 are the first values outside. The extremes check
    // that the range test itself does not wrap around.
    const int outside[][2] = {{-1, 0},  {0, -1},      {3, 0},       {0, 2},       {3, 2},
                              {-1, -1}, {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX, 1}, {1, INT_MIN}};
    for (const auto& p : outside) {
        EXPECT_EQ(rp.ReadPixel(p[0], p[1]), -1) << p[0] << "," << p[1];
        EXPECT_EQ(rp.WritePixel(p[0], p[1]), -1) << p[0] << "," << p[1];
    }
    EXPECT_EQ(Picture(bm), (Art{"...", "..4"}));
    RasterPort none;
    EXPECT_EQ(none.ReadPixel(0, 0), -1);
    EXPECT_EQ(none.WritePixel(0, 0), -1);
}

TEST(Pixels, WritePixelFollowsTheMode) {
    Bitmap bm(1, 1);
    bm.Row(0)[0] = 6;
    RasterPort rp(&bm);
    rp.SetAPen(2);
    rp.SetBPen(3);
    rp.SetDrMd(DrawMode::InverseVideo);
    // A single pixel counts as a set pattern dot: InverseVideo writes the B pen, 3, and Complement
    // then flips that to 252.
    rp.WritePixel(0, 0);
    EXPECT_EQ(rp.ReadPixel(0, 0), 3);
    rp.SetDrMd(DrawMode::Complement);
    rp.WritePixel(0, 0);
    EXPECT_EQ(rp.ReadPixel(0, 0), 3 ^ 0xFF);
}

TEST(LinePattern, SetDrPtAndMoveResetFlagAndCounter) {
    Bitmap bm(20, 1);
    RasterPort rp(&bm);
    rp.SetDrPt(0xFF00);
    EXPECT_TRUE(rp.FirstDot());
    // The counter is the number of the pattern bit used next. It starts at the top bit, 15, and
    // falls by one per dot.
    EXPECT_EQ(rp.PatternCount(), 15);
    rp.Move(0, 0);
    rp.Draw(4, 0); // five dots
    EXPECT_FALSE(rp.FirstDot());
    EXPECT_EQ(rp.PatternCount(), 10);
    rp.Draw(6, 0); // the joint is skipped: two more dots
    EXPECT_EQ(rp.PatternCount(), 8);
    rp.Move(0, 0);
    EXPECT_TRUE(rp.FirstDot());
    EXPECT_EQ(rp.PatternCount(), 15);
    rp.SetDrPt(0xFFFF);
    rp.Draw(19, 0); // 20 dots wrap the counter
    // SetDrPt had put the counter back to 15. Twenty dots take it to -5, which wraps to 11; adding
    // 32 keeps the operand of % positive.
    EXPECT_EQ(rp.PatternCount(), (15 - 20 + 32) % 16);
}

TEST(LinePattern, AChainOfDrawsContinuesThePattern) {
    // 24 dots also run past the 16-bit pattern, so wrapping is covered. Writing a joint again, or
    // counting it twice, would shift the pattern after pixel 5 or 11, and in Complement it could
    // also flip the joint back.
    for (const DrawMode mode : {DrawMode::Jam1, DrawMode::Jam2, DrawMode::Complement}) {
        Bitmap chained(24, 1), single(24, 1);
        RasterPort a(&chained), b(&single);
        for (RasterPort* rp : {&a, &b}) {
            rp->SetAPen(1);
            rp->SetBPen(2);
            rp->SetDrMd(mode);
            rp->SetDrPt(0xF39C);
            rp->Move(0, 0);
        }
        a.Draw(5, 0);
        a.Draw(11, 0);
        a.Draw(23, 0);
        b.Draw(23, 0);
        EXPECT_EQ(Picture(chained), Picture(single)) << static_cast<int>(mode);
    }
}

TEST(LinePattern, FirstDotOnlyForTheFirstLineAfterMove) {
    // In complement mode a joint drawn twice would cancel itself out.
    Bitmap bm(5, 5);
    RasterPort rp(&bm);
    rp.SetDrMd(DrawMode::Complement);
    // The four sides write 5 + 4 + 4 + 4 = 17 dots on 16 border pixels, so just one pixel is
    // flipped twice.
    rp.Move(0, 0);
    rp.Draw(4, 0);
    rp.Draw(4, 4);
    rp.Draw(0, 4);
    rp.Draw(0, 0);
    const char c = pixelart::PenChar(0xFF);
    const std::string full(5, c);
    const std::string sides = std::string(1, c) + "..." + c;
    // The closing dot (0,0) is the first dot of the chain, drawn again by the last line.
    EXPECT_EQ(Picture(bm), (Art{"." + full.substr(1), sides, sides, sides, full}));
    // A line of length 0 after a Draw writes nothing; after Move it writes one dot.
    Bitmap dot(2, 1);
    RasterPort d(&dot);
    d.SetAPen(3);
    d.Move(1, 0);
    d.Draw(1, 0);
    d.Draw(1, 0);
    EXPECT_EQ(Picture(dot), Art{".3"});
}

TEST(Lines, EveryOctantGivesTheNearestPixelPerStep) {
    constexpr int R = 13;
    for (int dx = -R; dx <= R; ++dx) {
        for (int dy = -R; dy <= R; ++dy) {
            // Keeps all end points on the edge of the square, and of those inside it only the ones
            // whose dx + dy divides by 3, to limit the number of lines.
            if (std::abs(dx) != R && std::abs(dy) != R && (dx + dy) % 3 != 0) continue;
            Bitmap bm(2 * R + 1, 2 * R + 1);
            RasterPort rp(&bm);
            rp.SetDrMd(DrawMode::Jam1);
            rp.Move(R, R);
            rp.Draw(R + dx, R + dy);
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            // A line takes one step per pixel along its longer axis, so it has steps + 1 pixels.
            // Equal lengths count as x-major.
            const int steps = std::max(std::abs(dx), std::abs(dy));
            int count = 0;
            for (int y = 0; y < bm.Height(); ++y)
                for (int x = 0; x < bm.Width(); ++x) count += bm.Row(y)[x] != 0;
            EXPECT_EQ(count, steps + 1) << dx << "," << dy;
            EXPECT_EQ(rp.ReadPixel(R, R), 1);
            EXPECT_EQ(rp.ReadPixel(R + dx, R + dy), 1);
            // The check on steps skips the line of length 0, which would divide by zero below.
            for (int i = 0; i <= steps && steps > 0; ++i) {
                // The exact minor coordinate at this step; the pixel must be within 1/2.
                const int sign = (xMajor ? dx : dy) < 0 ? -1 : 1;
                const int major = i * sign;
                // For dx = 13, dy = 5 and i = 4 this is 20 / 13, about 1.54, so only minor
                // coordinate 2 lies within 1/2.
                const double exact = static_cast<double>(xMajor ? dy : dx) * i / steps;
                int found = 0;
                // Searches the whole column, or row for steep lines, so that a second pixel at the
                // same step is found too.
                for (int m = -R; m <= R; ++m) {
                    const int x = R + (xMajor ? major : m);
                    const int y = R + (xMajor ? m : major);
                    if (rp.ReadPixel(x, y) == 1) {
                        ++found;
                        EXPECT_LE(std::abs(m - exact), 0.5) << dx << "," << dy << " step " << i;
                    }
                }
                EXPECT_EQ(found, 1) << dx << "," << dy << " step " << i;
            }
        }
    }
}

TEST(Lines, ShallowLineLooksRight) {
    Bitmap bm(9, 3);
    // A new port draws in pen 1 with a solid line, which is why no pen is set here.
    RasterPort rp(&bm);
    rp.Move(0, 0);
    // The line rises 1/4 row per column. At columns 2 and 6 it is exactly halfway between rows,
    // and both ties go to the higher row number.
    rp.Draw(8, 2);
    EXPECT_EQ(Picture(bm), (Art{"11.......", "..1111...", "......111"}));
}

// Draws the same figure on a small bitmap and, shifted by Margin, on a large one: the
// small one must show exactly the matching part of the large one.
constexpr int W = 12, H = 9, Margin = 40;

template <class Figure>
void ExpectClippedLikeUnclipped(Figure figure, const std::string& what) {
    // The figure gets the port and the offset it must add to each coordinate. Both bitmaps start
    // in pen 7, so a pixel wrongly drawn in pen 0 shows as well as one left out.
    Bitmap small(W, H), large(W + 2 * Margin, H + 2 * Margin);
    small.Clear(7);
    large.Clear(7);
    RasterPort s(&small), l(&large);
    figure(s, 0);
    figure(l, Margin);
    EXPECT_EQ(Picture(small), Crop(large, Margin, Margin, W, H)) << what;
}

TEST(Clipping, LinesCrossingEveryEdgeMatchTheUnclippedLine) {
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Shifted by Margin, x runs from 1 to 90 on a bitmap 92 wide, and y from 1 to 87 on one 89
    // high. The large drawing is therefore never clipped.
    std::uniform_int_distribution<int> coordinate(-Margin + 1, W + Margin - 2);
    std::uniform_int_distribution<int> yCoordinate(-Margin + 1, H + Margin - 2);
    for (int n = 0; n < 400; ++n) {
        const int x0 = coordinate(random), y0 = yCoordinate(random);
        const int x1 = coordinate(random), y1 = yCoordinate(random);
        // Jam2 writes both set and clear dots, so a wrong pattern phase is visible along the whole
        // line; Complement shows pixels written twice.
        for (const DrawMode mode : {DrawMode::Jam2, DrawMode::Complement}) {
            ExpectClippedLikeUnclipped(
                [&](RasterPort& rp, int o) {
                    rp.SetAPen(1);
                    rp.SetBPen(2);
                    rp.SetDrMd(mode);
                    rp.SetDrPt(0xF39C);
                    rp.Move(x0 + o, y0 + o);
                    rp.Draw(x1 + o, y1 + o);
                    rp.Draw(x0 + o, y1 + o); // the counter must run on across clipped parts
                },
                std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," +
                    std::to_string(y1));
        }
    }
}

TEST(Clipping, EveryShortLineAroundATinyBitmap) {
    // Every line between points around a 5 by 4 bitmap, against the same line drawn
    // with room to spare.
    constexpr int w = 5, h = 4, m = 3;
    // There are 11 by 10 = 110 points, and each serves as start and as end, which makes 12100
    // lines. Shifted by m they just fit the large bitmap, from (0,0) to (10,9).
    for (int x0 = -m; x0 < w + m; ++x0)
        for (int y0 = -m; y0 < h + m; ++y0)
            for (int x1 = -m; x1 < w + m; ++x1)
                for (int y1 = -m; y1 < h + m; ++y1) {
                    Bitmap small(w, h), large(w + 2 * m, h + 2 * m);
                    RasterPort s(&small), l(&large);
                    s.SetDrPt(0xE7A3);
                    l.SetDrPt(0xE7A3);
                    s.Move(x0, y0);
                    s.Draw(x1, y1);
                    l.Move(x0 + m, y0 + m);
                    l.Draw(x1 + m, y1 + m);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            ASSERT_EQ(small.Row(y)[x], large.Row(y + m)[x + m])
                                << x0 << "," << y0 << " to " << x1 << "," << y1 << " at " << x
                                << "," << y;
                }
}

TEST(Clipping, HugeCoordinatesAreClippedWithoutWalkingTheLine) {
    Bitmap bm(6, 4);
    RasterPort rp(&bm);
    // The length, INT_MAX - INT_MIN = 4294967295, does not fit in an int, so clipping needs wider
    // arithmetic. Stepping through the line would take over four billion steps.
    rp.Move(INT_MIN, 2);
    rp.Draw(INT_MAX, 2);
    rp.Move(3, INT_MAX);
    rp.Draw(3, INT_MIN);
    EXPECT_EQ(Picture(bm), (Art{"...1..", "...1..", "111111", "...1.."}));
    // A diagonal through the whole int range passes (x, x) exactly.
    Bitmap diag(4, 4);
    RasterPort d(&diag);
    d.Move(INT_MIN + 1, INT_MIN + 1);
    d.Draw(INT_MAX, INT_MAX);
    EXPECT_EQ(Picture(diag), (Art{"1...", ".1..", "..1.", "...1"}));
}

TEST(Clipping, RectFillAtEveryEdge) {
    // Both corners belong to the rectangle: from (-5,1) to (1,2), columns 0 and 1 of rows 1 and 2
    // remain after clipping.
    struct Case {
        int x0, y0, x1, y1;
        Art expected;
    };
    const Case cases[] = {
        {-5, 1, 1, 2, {"....", "22..", "22.."}},
        {2, -9, 9, 0, {"..22", "....", "...."}},
        {3, 2, 30, 30, {"....", "....", "...2"}},
        {-100, -100, 100, 100, {"2222", "2222", "2222"}},
        {1, 1, 1, 1, {"....", ".2..", "...."}},
        {2, 1, 1, 1, {"....", "....", "...."}}, // reversed: nothing
        {4, 0, 9, 2, {"....", "....", "...."}}, // entirely right of the bitmap
        {INT_MIN, INT_MIN, INT_MAX, 0, {"2222", "....", "...."}},
    };
    for (const Case& c : cases) {
        Bitmap bm(4, 3);
        RasterPort rp(&bm);
        rp.SetAPen(2);
        rp.RectFill(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(Picture(bm), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST(AreaPattern, RectFillUsesTheAreaPatternByBitmapPosition) {
    Bitmap bm(18, 2);
    RasterPort rp(&bm);
    rp.SetAPen(1);
    rp.SetBPen(2);
    // Bit 15 belongs to column 0, and the pattern repeats every 16 columns. 0x0F0F thus starts
    // with four clear dots in the B pen, and columns 16 and 17 begin again with that run.
    const uint16_t rows[] = {0xAAAA, 0x0F0F};
    rp.SetAfPt(rows);
    rp.SetDrMd(DrawMode::Jam2);
    rp.RectFill(0, 0, 17, 1);
    EXPECT_EQ(Picture(bm), (Art{"121212121212121212", "222211112222111122"}));
    // An empty pattern turns patterned filling off: pixel (1,0) was 2 in the pattern and now
    // becomes 1.
    rp.SetAfPt({});
    rp.RectFill(0, 0, 1, 0);
    EXPECT_EQ(rp.ReadPixel(1, 0), 1);
}

TEST(Ellipses, DiscOfRadiusFive) {
    Bitmap bm(13, 13);
    RasterPort rp(&bm);
    AreaInfo info;
    uint8_t vertices[320];
    InitArea(info, vertices, sizeof vertices);
    std::vector<uint8_t> mask(64);
    TmpRas tmp;
    InitTmpRas(tmp, mask.data(), mask.size());
    rp.SetAreaInfo(&info);
    rp.SetTmpRas(&tmp);
    rp.SetAPen(1);
    // Radius 5 around column 6 reaches columns 1 to 11, so the disc is 11 pixels wide and a blank
    // edge stays on each side.
    ASSERT_EQ(rp.AreaEllipse(6, 6, 5, 5), 0);
    ASSERT_EQ(rp.AreaEnd(), 0);
    EXPECT_EQ(Picture(bm), (Art{".............", "....11111....", "...1111111...", "..111111111..",
                                ".11111111111.", ".11111111111.", ".11111111111.", ".11111111111.",
                                ".11111111111.", "..111111111..", "...1111111...", "....11111....",
                                "............."}));
}

TEST(Ellipses, OutlineIsTheBorderOfTheFill) {
    Bitmap bm(11, 9);
    RasterPort rp(&bm);
    rp.SetAPen(1);
    rp.DrawEllipse(5, 4, 4, 3);
    EXPECT_EQ(Picture(bm),
              (Art{"...........", "...11111...", "..1.....1..", ".1.......1.", ".1.......1.",
                   ".1.......1.", "..1.....1..", "...11111...", "..........."}));
}

// Fills or outlines one ellipse through the work buffer and temporary raster.
struct AreaPort {
    AreaInfo info;
    uint8_t vertices[320] = {};
    std::vector<uint8_t> mask;
    TmpRas tmp;
    // The port receives pointers to this object's members, so the object must stay alive as long
    // as the port does area work.
    explicit AreaPort(RasterPort& rp, size_t maskBytes = 4096) : mask(maskBytes) {
        InitArea(info, vertices, sizeof vertices);
        InitTmpRas(tmp, mask.data(), mask.size());
        rp.SetAreaInfo(&info);
        rp.SetTmpRas(&tmp);
    }
};

TEST(Ellipses, OutlineAndFillAgreeForManyRadii) {
    for (int a = 0; a <= 9; ++a) {
        for (int b = 0; b <= 9; ++b) {
            Bitmap filled(21, 21), outlined(21, 21);
            RasterPort f(&filled), o(&outlined);
            AreaPort area(f);
            f.AreaEllipse(10, 10, a, b);
            ASSERT_EQ(f.AreaEnd(), 0);
            o.DrawEllipse(10, 10, a, b);
            for (int y = 0; y < 21; ++y) {
                for (int x = 0; x < 21; ++x) {
                    const bool in = f.ReadPixel(x, y) == 1;
                    auto inside = [&](int px, int py) { return f.ReadPixel(px, py) == 1; };
                    // A filled pixel is on the border if at least one of its four side neighbours
                    // is not filled. Diagonal neighbours do not count, so the outline may touch
                    // only at corners.
                    const bool border = in && (!inside(x - 1, y) || !inside(x + 1, y) ||
                                               !inside(x, y - 1) || !inside(x, y + 1));
                    EXPECT_EQ(o.ReadPixel(x, y) == 1, border)
                        << a << "x" << b << " at " << x << "," << y;
                    // Symmetric about both axes through the centre.
                    EXPECT_EQ(in, inside(20 - x, y));
                    EXPECT_EQ(in, inside(x, 20 - y));
                }
            }
            // The widest row and the tallest column.
            EXPECT_EQ(f.ReadPixel(10 - a, 10), 1);
            // With a = 9 this is column 0, still on the bitmap. One column further ReadPixel would
            // return -1 instead of 0.
            EXPECT_EQ(f.ReadPixel(10 - a - 1, 10), 0);
            EXPECT_EQ(f.ReadPixel(10, 10 + b), 1);
            EXPECT_EQ(f.ReadPixel(10, 10 + b + 1), 0);
        }
    }
}

TEST(Ellipses, OutlineWritesEachPixelOnce) {
    Bitmap bm(15, 15);
    RasterPort rp(&bm);
    rp.SetDrMd(DrawMode::Complement);
    rp.DrawEllipse(7, 7, 6, 2);
    // A horizontal radius of 0 leaves a vertical line, here from (7,2) to (7,12); with both radii
    // 0 a single dot remains.
    rp.DrawEllipse(7, 7, 0, 5);
    rp.DrawEllipse(7, 7, 0, 0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            const int pen = rp.ReadPixel(x, y);
            EXPECT_TRUE(pen == 0 || pen == 0xFF) << x << "," << y;
        }
    // The vertical line and the centre dot cancel where they cross the first outline.
    EXPECT_EQ(rp.ReadPixel(7, 5), 0);    // top of the flat ellipse and the line
    EXPECT_EQ(rp.ReadPixel(7, 2), 0xFF); // the line alone
    EXPECT_EQ(rp.ReadPixel(7, 7), 0);    // the line and the dot
    // Where the left end's upper and lower halves meet, a second write by the same outline would
    // have brought this back to 0.
    EXPECT_EQ(rp.ReadPixel(1, 7), 0xFF); // the flat ellipse's left end
}

TEST(Ellipses, DegenerateAndNegativeRadii) {
    Bitmap bm(5, 5);
    RasterPort rp(&bm);
    AreaPort area(rp);
    rp.SetAPen(3);
    // A negative radius draws nothing, and AreaEnd still reports success.
    rp.DrawEllipse(2, 2, -1, 2);
    rp.AreaEllipse(2, 2, 2, -1);
    EXPECT_EQ(rp.AreaEnd(), 0);
    EXPECT_EQ(Picture(bm), (Art{".....", ".....", ".....", ".....", "....."}));
    // Both shapes are filled by one AreaEnd: the first is column 2 over all five rows, the second
    // the dot at (0,0).
    rp.AreaEllipse(2, 2, 0, 2);
    rp.AreaEllipse(0, 0, 0, 0);
    EXPECT_EQ(rp.AreaEnd(), 0);
    EXPECT_EQ(Picture(bm), (Art{"3.3..", "..3..", "..3..", "..3..", "..3.."}));
}

TEST(Clipping, EllipsesAtEveryEdgeMatchTheUnclippedOnes) {
    const int centres[][2] = {{0, 4},   {11, 4}, {6, 0},   {6, 8},  {-3, -2},
                              {14, 10}, {-6, 4}, {5, -12}, {20, 4}, {6, 4}};
    const int radii[][2] = {{3, 3}, {5, 8}, {8, 5}, {12, 2}, {30, 30}, {1, 0}};
    for (const auto& c : centres) {
        for (const auto& r : radii) {
            const std::string what = std::to_string(c[0]) + "," + std::to_string(c[1]) + " r " +
                                     std::to_string(r[0]) + "x" + std::to_string(r[1]);
            ExpectClippedLikeUnclipped(
                [&](RasterPort& rp, int o) {
                    rp.SetDrMd(DrawMode::Complement);
                    rp.DrawEllipse(c[0] + o, c[1] + o, r[0], r[1]);
                },
                "outline " + what);
            ExpectClippedLikeUnclipped(
                [&](RasterPort& rp, int o) {
                    AreaPort area(rp, 8192);
                    rp.SetAPen(1);
                    rp.SetBPen(2);
                    // Area patterns are tied to bitmap positions, so the shifted drawing only
                    // matches because this pattern repeats every 4 columns and 2 rows, and Margin,
                    // 40, is a multiple of both. Another pattern or margin has to keep that.
                    const uint16_t pattern[] = {0xCCCC, 0x3333};
                    rp.SetAfPt(pattern);
                    rp.SetDrMd(DrawMode::Jam2);
                    rp.AreaEllipse(c[0] + o, c[1] + o, r[0], r[1]);
                    EXPECT_EQ(rp.AreaEnd(), 0);
                },
                "fill " + what);
        }
    }
}

TEST(Ellipses, HugeRadiiAndCentresStayInside) {
    Bitmap bm(6, 4);
    RasterPort rp(&bm);
    AreaPort area(rp);
    // Centre plus radius exceeds an int here, and the ellipse still has to cover the whole bitmap.
    rp.AreaEllipse(3, 2, INT_MAX, INT_MAX);
    EXPECT_EQ(rp.AreaEnd(), 0);
    EXPECT_EQ(Picture(bm), (Art{"111111", "111111", "111111", "111111"}));
    // A new pen makes a stray pixel stand out from the filled 1s.
    rp.SetAPen(2);
    // The right end lies at INT_MIN + INT_MAX = -1, one column left of the bitmap.
    rp.DrawEllipse(INT_MIN, INT_MAX, INT_MAX, 5);
    rp.DrawEllipse(3, 2, 1 << 30, 1 << 30); // its border lies far outside
    rp.AreaEllipse(INT_MAX, INT_MIN, 3, 3);
    EXPECT_EQ(rp.AreaEnd(), 0);
    EXPECT_EQ(Picture(bm), (Art{"111111", "111111", "111111", "111111"}));
}

TEST(AreaFill, WorkBufferAndTemporaryRasterAreRequired) {
    Bitmap bm(8, 8);
    RasterPort rp(&bm);
    EXPECT_EQ(rp.AreaEllipse(4, 4, 2, 2), -1); // no work buffer
    EXPECT_EQ(rp.AreaEnd(), -1);
    AreaInfo info;
    uint8_t vertices[14];
    InitArea(info, vertices, sizeof vertices); // two vertices: one ellipse
    rp.SetAreaInfo(&info);
    EXPECT_EQ(rp.AreaEllipse(4, 4, 2, 2), 0);
    EXPECT_EQ(rp.AreaEllipse(4, 4, 1, 1), -1); // full
    EXPECT_EQ(rp.AreaEnd(), -1);               // no temporary raster
    EXPECT_EQ(Picture(bm)[4], "........");
    EXPECT_EQ(rp.AreaEllipse(4, 4, 1, 1), 0); // the failed end emptied the buffer
    // The array has one element because C++ has no empty arrays; the size passed on is 0.
    uint8_t none[1];
    TmpRas tmp;
    InitTmpRas(tmp, none, 0);
    rp.SetTmpRas(&tmp);
    EXPECT_EQ(rp.AreaEnd(), -1); // cannot hold one row
    uint8_t oneRow[1];
    // The port already points to tmp, so setting it up again is enough and SetTmpRas need not be
    // repeated.
    InitTmpRas(tmp, oneRow, sizeof oneRow);
    // There is room for one ellipse only, so this succeeds because the failed AreaEnd before it
    // emptied the buffer again.
    EXPECT_EQ(rp.AreaEllipse(4, 4, 1, 1), 0);
    EXPECT_EQ(rp.AreaEnd(), 0); // filled band by band
    EXPECT_EQ(Picture(bm), (Art{"........", "........", "........", "...111..", "...111..",
                                "...111..", "........", "........"}));
}

TEST(AreaFill, BandsGiveTheSameResultAsOneMask) {
    Bitmap a(40, 30), b(40, 30);
    RasterPort ra(&a), rb(&b);
    // Seven bytes are 56 bits, too few for two rows of 40 pixels even at one bit each, so the
    // second port has to work in many bands.
    AreaPort big(ra, 4096), tiny(rb, 7);
    for (RasterPort* rp : {&ra, &rb}) {
        // A pixel filled once per ellipse, or by two bands, would flip back to 0 and show as a
        // hole.
        rp->SetDrMd(DrawMode::Complement);
        rp->AreaEllipse(15, 14, 12, 9);
        rp->AreaEllipse(25, 12, 8, 14); // overlapping: the union is filled once
        EXPECT_EQ(rp->AreaEnd(), 0);
    }
    EXPECT_EQ(Picture(a), Picture(b));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) EXPECT_TRUE(a.Row(y)[x] == 0 || a.Row(y)[x] == 0xFF);
    EXPECT_EQ(ra.ReadPixel(20, 14), 0xFF); // inside both
}

TEST(AreaFill, OutlineFlagOutlinesInTheOutlinePen) {
    Bitmap bm(9, 7);
    RasterPort rp(&bm);
    AreaPort area(rp);
    rp.SetAPen(1);
    rp.SetOPen(4);
    rp.SetAreaOutline(true);
    rp.AreaEllipse(4, 3, 3, 2);
    EXPECT_EQ(rp.AreaEnd(), 0);
    // The outline replaces the outermost pixels of the fill and adds none around it: the shape
    // still spans columns 1 to 7 and rows 1 to 5.
    EXPECT_EQ(Picture(bm), (Art{".........", "..44444..", ".4111114.", ".4111114.", ".4111114.",
                                "..44444..", "........."}));
}

// A reference copy through a snapshot of the source, pixel by pixel.
void ReferenceBlit(const Bitmap& srcBefore, int sx, int sy, Bitmap& dst, int dx, int dy, int w,
                   int h) {
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // A pixel is copied only if both its source and its target exist, which is the
            // clipping BltBitMap has to match.
            if (srcBefore.Contains(sx + c, sy + r) && dst.Contains(dx + c, dy + r))
                dst.Row(dy + r)[dx + c] = srcBefore.Row(sy + r)[sx + c];
        }
}

void FillNumbered(Bitmap& bm) {
    // Numbers start at 1, so copied pixels differ from the 0 of a new bitmap. They are unique up
    // to a width of 10: pixel (3,2) gets 24.
    for (int y = 0; y < bm.Height(); ++y)
        for (int x = 0; x < bm.Width(); ++x) bm.Row(y)[x] = static_cast<Pen>(1 + x + 10 * y);
}

TEST(Blit, OverlappingCopiesInEveryDirectionAndAcrossEdges) {
    // A 5 by 4 block at -9 lies wholly outside. At 7 it keeps one column of the 8, but starts
    // below the last of the 6 rows.
    const int offsets[] = {-9, -3, -1, 0, 1, 2, 7};
    for (const int sx : offsets)
        for (const int sy : offsets)
            for (const int ddx : {-2, -1, 0, 1, 3})
                for (const int ddy : {-2, -1, 0, 1, 3}) {
                    Bitmap bm(8, 6), expected(8, 6);
                    FillNumbered(bm);
                    FillNumbered(expected);
                    // Source and target are the same bitmap, so the reference needs the pixels as
                    // they were before its first write.
                    const Bitmap before = expected;
                    ReferenceBlit(before, sx, sy, expected, sx + ddx, sy + ddy, 5, 4);
                    // The copy must read each pixel before it is overwritten. Moving right by 1
                    // from left to right, for instance, would spread the first pixel along the
                    // row.
                    BltBitMap(bm, sx, sy, bm, sx + ddx, sy + ddy, 5, 4);
                    EXPECT_EQ(Picture(bm), Picture(expected))
                        << sx << "," << sy << " by " << ddx << "," << ddy;
                }
}

TEST(Blit, BetweenBitmapsClipsToBothAndCounts) {
    Bitmap src(5, 4), dst(3, 3);
    // The largest number is 1 + 4 + 30 = 35, shown as 'z', so each source pixel has its own
    // character.
    FillNumbered(src);
    // Columns 3 and 4 of rows 2 and 3 remain, pens 24, 25, 34 and 35, and the result is the number
    // of pixels copied.
    EXPECT_EQ(BltBitMap(src, 3, 2, dst, 0, 0, 4, 4), 4); // source clipped to 2x2
    EXPECT_EQ(Picture(dst), (Art{"op.", "yz.", "..."}));
    Bitmap dst2(3, 3);
    // The target's column -1 is cut off together with source column 0, so source columns 1 and 2
    // of rows 0 and 1 arrive: pens 2, 3, 12 and 13.
    EXPECT_EQ(BltBitMap(src, 0, 0, dst2, -1, 1, 3, 3), 4); // destination clipped
    EXPECT_EQ(Picture(dst2), (Art{"...", "23.", "cd."}));
    EXPECT_EQ(BltBitMap(src, 0, 0, dst2, 0, 0, -1, 3), 0);
    // Adding the width to this source column overflows an int, so clipping must not depend on that
    // sum.
    EXPECT_EQ(BltBitMap(src, INT_MAX, 0, dst2, 0, 0, INT_MAX, INT_MAX), 0);
    EXPECT_EQ(BltBitMap(src, INT_MIN, INT_MIN, dst2, 0, 0, INT_MAX, INT_MAX), 0);
    RasterPort from(&src), to(&dst2), none;
    EXPECT_EQ(BltBitMapRastPort(from, 0, 0, to, 0, 0, 1, 1), 1);
    EXPECT_EQ(BltBitMapRastPort(none, 0, 0, to, 0, 0, 1, 1), 0);
}

TEST(Bitmaps, AllocBitMapChecksItsArguments) {
    auto bm = AllocBitMap(811, 811, 8);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->Width(), 811);
    EXPECT_EQ(bm->Row(810)[810], 0);
    // AllocBitMap answers a bad size or depth with null, while the constructor below throws, so
    // callers of the two need different checks.
    EXPECT_EQ(AllocBitMap(0, 5), nullptr);
    EXPECT_EQ(AllocBitMap(5, -1), nullptr);
    EXPECT_EQ(AllocBitMap(5, 5, 9), nullptr);
    EXPECT_EQ(AllocBitMap(Bitmap::MaxSize + 1, 1), nullptr);
    EXPECT_THROW(Bitmap(0, 1), std::invalid_argument);
}

TEST(Bitmaps, DrawingCountsChanges) {
    Bitmap bm(4, 4);
    RasterPort rp(&bm);
    const uint64_t before = bm.Changes();
    rp.ReadPixel(0, 0);
    // Reading, and drawing that is clipped away completely, leave the count alone, so an unchanged
    // count means there is nothing new to show.
    rp.RectFill(10, 10, 20, 20); // entirely outside
    EXPECT_EQ(bm.Changes(), before);
    rp.RectFill(0, 0, 1, 1);
    // Only an increase is required, not its amount, so callers should compare counts and not rely
    // on steps of one.
    EXPECT_GT(bm.Changes(), before);
}

} // namespace
