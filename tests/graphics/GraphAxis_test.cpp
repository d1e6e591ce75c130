/*
 * Checks the axis arithmetic and the axes of a plot by comparing numbers, region corners, label
 * values and single pixels. GetNumInc and NextNumber are tried on plain values. The fixture tests
 * build a plot on a drawing screen and add axes, each of which takes a strip out of the plot's own
 * region, so the order of adding decides the corners. Plotting the axes then calls Record for the
 * major ticks, which fills the shared static list that the tests compare.
 */
#include "graphics/GraphAxis.h"
#include "graphics/GraphPlotWithAxes.h"

#include "GraphicsFixture.h"
#include "graphics/GraphText.h"
#include "graphics/Screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using graphics_test::HaltMessage;
using namespace SimpleGraphics;

TEST(GetNumIncTest, RoundIncrements) {
    struct Case {
        int32_t n;
        float range, inc;
    };
    // The result is the round step at or above range / n, with the sign of the range: 100 / 7 is
    // about 14.3 and gives 20, while 100 / 3 is about 33.3 and gives 50. It is bounded at both
    // ends: a range of 1e12 gets only 1e9, and an empty range gets 0.00001 instead of zero, which
    // NextNumber would refuse.
    const Case cases[] = {
        {7, 100.0f, 20.0f}, {7, -100.0f, -20.0f}, {7, 0.3f, 0.05f},
        {7, 7.0f, 1.0f},    {7, 1.5f, 0.25f},     {7, 30000.0f, 5000.0f},
        {7, 1e12f, 1e9f},   {7, 0.0f, 0.00001f},  {3, 100.0f, 50.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(GetNumInc(c.n, c.range), c.inc) << c.range;
}

TEST(NextNumberTest, FirstMultipleInTheIncrementsDirection) {
    struct Case {
        float x, inc, result;
    };
    // A value that is already a multiple is returned itself, as 3 is for a step of 1. The sign of
    // the step picks the side: 3.5 goes up to 4 with a step of 1 and down to 3 with -1.
    const Case cases[] = {
        {3.5f, 1.0f, 4.0f},    {3.0f, 1.0f, 3.0f},    {-3.5f, 1.0f, -3.0f},
        {3.5f, -1.0f, 3.0f},   {0.0f, 20.0f, 0.0f},   {-0.1f, 0.25f, 0.0f},
        {-3.5f, -1.0f, -4.0f}, {41.0f, 20.0f, 60.0f}, {-41.0f, -20.0f, -60.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(NextNumber(c.x, c.inc), c.result) << c.x << " " << c.inc;
}

class AxisTest : public graphics_test::GraphicsTest {
  protected:
    void SetUp() override {
        // The labels are static and would otherwise carry over from one test to the next.
        screen = DrawingScreen(0, 0, 199, 99);
        labels.clear();
    }
    void TearDown() override {
        GraphPlotWithAxesDelete(plot);
        BufferedScreenDelete(screen);
    }
    Obj::Object Axis(size_t i) {
        // EXPECT_GT reports a missing axis but lets the test go on, so the array starts out null
        // and that null is what the caller then gets.
        Obj::Object axes[4] = {};
        EXPECT_GT(GetAxes(plot, axes), i);
        return axes[i];
    }
    // The region's own corners (a plot with axes reports its full size by its table).
    static void Corners(Obj::Object r, int32_t (&c)[4]) {
        GraphRegionGetsize(r, c[0], c[1], c[2], c[3]);
    }
    // Handed to the axes as a plain function pointer, which is why it and its list are static. It
    // passes the value on to the default labeler so that the number's text is still written.
    static void Record(Obj::Object, float v, std::span<char> text) {
        labels.push_back(v);
        DefaultAxesLabeler(nullptr, v, text);
    }

    static std::vector<float> labels;
    Obj::Object screen = nullptr;
    Obj::Object plot = nullptr;
};
std::vector<float> AxisTest::labels;

TEST_F(AxisTest, NextNumberHalts) {
    EXPECT_EQ(HaltMessage([] { NextNumber(1.0f, 0.0f); }), "Inc is zero in NextNumber");
    // The halt depends on how many steps lie between zero and x, here 40000; NaN ends in the same
    // halt.
    EXPECT_EQ(HaltMessage([] { NextNumber(40000.0f, 1.0f); }), "Too small Inc in NextNumber");
    EXPECT_EQ(HaltMessage([] { NextNumber(NAN, 1.0f); }), "Too small Inc in NextNumber");
}

TEST_F(AxisTest, HorizontalStripTakesATenthOfTheRows) {
    plot = GraphPlotWithAxesNew(screen, 0.0f, 0.0f, 100.0f, 10.0f);
    int32_t c[4];
    Corners(plot, c);
    ASSERT_EQ(c[1], 0);
    ASSERT_EQ(c[3], 99);
    GraphPlotWithAxesOps::AddGraphAxis(plot, 0, "Time", &Record, 1.0f, 0.0f, 0.0f);
    Obj::Object axis = Axis(0);
    int32_t a[4];
    Corners(axis, a);
    Corners(plot, c);
    // The plot's rows run from 0 to 99, and (99 - 0) / 10 = 9 of them go to the axis: rows 0 to 8.
    // The plot itself then starts at row 9.
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[3], 8);
    EXPECT_EQ(c[1], 9);
    EXPECT_EQ(c[3], 99);
    EXPECT_EQ(a[0], c[0]);
    EXPECT_EQ(a[2], c[2]);
    // Its world box: the parent's x range, 0..1 across.
    float x0, y0, x1, y1;
    GraphPlotOps::GetScale(axis, x0, y0, x1, y1);
    EXPECT_FLOAT_EQ(x0, 0.0f);
    EXPECT_FLOAT_EQ(x1, 100.0f);
    EXPECT_FLOAT_EQ(y0, 0.0f);
    EXPECT_FLOAT_EQ(y1, 1.0f);
    // The full size is what it was before the axis came.
    int32_t f[4];
    GraphRegionOps::GetSize(plot, f[0], f[1], f[2], f[3]);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(f[2], 199);
    EXPECT_EQ(f[3], 99);
    char name[20] = {};
    GraphAxisOps::IsA(axis, name);
    EXPECT_STREQ(name, "GraphAxis");
    GraphPlotWithAxesOps::IsA(plot, name);
    EXPECT_STREQ(name, "GraphPlotWithAxes");
}

TEST_F(AxisTest, BothAxesLineUpWithTheDataArea) {
    plot = GraphPlotWithAxesNew(screen, 0.0f, 0.0f, 100.0f, 10.0f);
    GraphPlotWithAxesOps::AddGraphAxis(plot, 0, "x", &Record, 1.0f, 0.0f, 0.0f);
    GraphPlotWithAxesOps::AddGraphAxis(plot, 1, "y", &Record, 2.0f, 0.0f, 0.0f);
    int32_t c[4], h[4], v[4];
    Corners(plot, c);
    Corners(Axis(0), h);
    Corners(Axis(1), v);
    // Horizontal first: rows 0..8; then the vertical strip of (199 - 0) / 10 = 19 columns.
    EXPECT_THAT(c, testing::ElementsAre(19, 9, 199, 99));
    // This strip reached from column 0 to 199 when it was made. Adding the vertical axis moved its
    // left edge to 19 together with the plot's, so that ticks still stand under their data.
    EXPECT_THAT(h, testing::ElementsAre(19, 0, 199, 8));
    EXPECT_THAT(v, testing::ElementsAre(0, 9, 18, 99));
    float x0, y0, x1, y1;
    GraphPlotOps::GetScale(Axis(1), x0, y0, x1, y1);
    EXPECT_FLOAT_EQ(y1, 20.0f); // The parent's range times the factor.
    // A new scale reaches the axes.
    GraphPlotOps::SetScale(plot, 0.0f, 0.0f, 50.0f, 5.0f);
    GraphPlotOps::GetScale(Axis(0), x0, y0, x1, y1);
    EXPECT_FLOAT_EQ(x1, 50.0f);
    GPWASetBackColor(plot, YellowColor);
    uint32_t color = 0;
    GraphRegionOps::GetBackColor(Axis(1), color);
    EXPECT_EQ(color, YellowColor);
}

TEST_F(AxisTest, AutomaticMajorTicksAndTitleBetweenSecondAndThird) {
    plot = GraphPlotWithAxesNew(screen, 0.0f, 0.0f, 100.0f, 10.0f);
    GraphPlotWithAxesOps::AddGraphAxis(plot, 0, "Time", &Record, 1.0f, 0.0f, 0.0f);
    GraphPlotWithAxesOps::PlotAxes(plot);
    // Both increments were given as 0, so the major one is worked out from the range of 100 and
    // becomes 20. The end of the range, 100, gets no label.
    EXPECT_EQ(labels, (std::vector<float>{0.0f, 20.0f, 40.0f, 60.0f, 80.0f}));
    Obj::Object axis = Axis(0);
    const GraphAxisPriv* a = AxisPrivate(axis);
    int32_t t[4], r[4];
    Corners(a->titleText, t);
    Corners(axis, r);
    EXPECT_EQ(t[0], r[0] + TransX(axis, 30.0f));
    EXPECT_EQ(t[1], r[1] + TransY(axis, 0.1f));
    char title[8] = {};
    GetText(a->titleText, title);
    EXPECT_STREQ(title, "Time");
    // The last number is the last one drawn, at 80 and 0.65 across.
    char number[8] = {};
    GetText(a->numText, number);
    EXPECT_STREQ(number, "80.0");
    int32_t n[4];
    Corners(a->numText, n);
    EXPECT_EQ(n[0], r[0] + TransX(axis, 80.0f));
    EXPECT_EQ(TextPrivate(a->numText)->just, 3);
    // The base line is drawn at the data area's edge, in the foreground colour.
    platform::RasterPort& rp = *GraphRegionOps::AccessHandle(axis);
    EXPECT_EQ(rp.ReadPixel(AmgTransX(axis, 50.0f), AmgTransY(axis, 1.0f)), PCColor(Black));
    // A major tick reaches from 0.7 to the base line; between ticks there is none.
    EXPECT_EQ(rp.ReadPixel(AmgTransX(axis, 20.0f), AmgTransY(axis, 0.8f)), PCColor(Black));
    EXPECT_EQ(rp.ReadPixel(AmgTransX(axis, 30.0f), AmgTransY(axis, 0.8f)), PCColor(White));
}

TEST_F(AxisTest, OneMajorTickCarriesTheTitle) {
    plot = GraphPlotWithAxesNew(screen, 0.0f, 0.0f, 10.0f, 10.0f);
    // A major increment of 20 on a range of 10 leaves a single tick at 0. With no second and third
    // tick to stand between, the title goes to that tick.
    GraphPlotWithAxesOps::AddGraphAxis(plot, 0, "T", &Record, 1.0f, 0.0f, 20.0f);
    GraphPlotWithAxesOps::AddGraphAxis(plot, 1, "V", &Record, 1.0f, 0.0f, 0.0f);
    GraphPlotWithAxesOps::PlotAxis(plot, 0);
    EXPECT_EQ(labels, (std::vector<float>{0.0f}));
    Obj::Object axis = Axis(0);
    int32_t t[4], r[4];
    Corners(AxisPrivate(axis)->titleText, t);
    Corners(axis, r);
    EXPECT_EQ(t[0], r[0] + TransX(axis, 0.0f));
    labels.clear();
    GraphPlotWithAxesOps::PlotAxis(plot, 1); // Only the vertical one: 0, 2, ..., 8.
    EXPECT_EQ(labels, (std::vector<float>{0.0f, 2.0f, 4.0f, 6.0f, 8.0f}));
}

TEST_F(AxisTest, MinorIncrementFollowsTheAxisDirection) {
    plot = GraphPlotWithAxesNew(screen, 0.0f, 0.0f, 100.0f, 10.0f);
    GraphPlotWithAxesOps::AddGraphAxis(plot, 0, "x", &Record, 1.0f, -5.0f, 0.0f);
    GraphPlotWithAxesOps::PlotAxes(plot);
    Obj::Object axis = Axis(0);
    // The increment was given as -5 but the axis runs upwards from 0 to 100, so plotting turns its
    // sign.
    EXPECT_FLOAT_EQ(AxisPrivate(axis)->minorInc, 5.0f);
    platform::RasterPort& rp = *GraphRegionOps::AccessHandle(axis);
    // 25 is a multiple of 5 but not of the major increment 20, so a black dot here comes from a
    // minor tick.
    EXPECT_EQ(rp.ReadPixel(AmgTransX(axis, 25.0f), AmgTransY(axis, 0.85f)), PCColor(Black));
    // SetGraphAxis changes the first axis of the direction only, without drawing.
    GraphPlotWithAxesOps::SetGraphAxis(plot, 0, "New", &Record, 2.0f, 0.0f, 10.0f);
    EXPECT_STREQ(AxisPrivate(axis)->axisTitle, "New");
    EXPECT_FLOAT_EQ(AxisPrivate(axis)->majorInc, 10.0f);
    EXPECT_FLOAT_EQ(AxisPrivate(axis)->factor, 2.0f);
    EXPECT_EQ(GetDirection(axis), 0);
}

TEST_F(AxisTest, DefaultLabelerWritesOneDecimal) {
    char text[AxisTextSize] = {};
    // -2.25 is exact in binary and lies halfway between two results; the formatting rounds it to
    // the even digit, giving -2.2.
    DefaultAxesLabeler(nullptr, -2.25f, text);
    EXPECT_STREQ(text, "-2.2");
    DefaultAxesLabeler(nullptr, 1234.0f, text);
    EXPECT_STREQ(text, "1234.0");
}

} // namespace
