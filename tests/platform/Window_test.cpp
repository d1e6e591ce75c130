// Windows without a display: they exist off-screen and behave as with one.

#include "platform/TaskSignals.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace platform;

namespace {

// This program never shows windows, whatever display the test run has.
const bool displayRemoved = [] {
    // This runs while the file's globals are initialised, ahead of the test bodies, so no window
    // is opened before both variables are gone.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return true;
}();

// Fields not set here, such as the title, screen and backdrop flag, keep their defaults for the
// tests to override.
NewWindow Description(int left, int top, int width, int height) {
    NewWindow d;
    d.left = left;
    d.top = top;
    d.width = width;
    d.height = height;
    return d;
}

TEST(Window, OffScreenWindowHasTheViewersInnerArea) {
    ASSERT_TRUE(displayRemoved);
    auto window = Window::Open(Description(10, 10, 811, 811));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->OnDisplay());
    EXPECT_FALSE(WindowsOnDisplay());
    EXPECT_EQ(window->LeftEdge(), 10);
    EXPECT_EQ(window->TopEdge(), 10);
    EXPECT_EQ(window->Width(), 811);
    EXPECT_EQ(window->Height(), 811);
    // The borders take 5 pixels on each side: 811 - 5 - 5 = 801.
    const int innerWidth = window->Width() - window->BorderLeft() - window->BorderRight();
    const int innerHeight = window->Height() - window->BorderTop() - window->BorderBottom();
    EXPECT_EQ(innerWidth, 801);
    EXPECT_EQ(innerHeight, 801);
    EXPECT_EQ(window->BorderLeft(), 5);
    EXPECT_EQ(window->BorderBottom(), 5);
    // The raster port covers the whole window and draws into its bitmap.
    RasterPort& rp = window->RPort();
    EXPECT_EQ(rp.GetBitMap(), &window->GetBitMap());
    EXPECT_EQ(rp.ReadPixel(0, 0), 1); // the outline
    EXPECT_EQ(rp.ReadPixel(5, 5), 0);
    // Columns run from 0 to 810, so 811 is the first one outside, and reading there gives -1
    // instead of a pen.
    EXPECT_EQ(rp.ReadPixel(811, 5), -1);
    rp.SetAPen(3);
    // The corners are inclusive: 5 + 801 - 1 = 805 is the last inner pixel, and 806 already
    // belongs to the border and must keep pen 0.
    rp.RectFill(5, 5, 805, 805);
    EXPECT_EQ(window->GetBitMap().Row(805)[805], 3);
    EXPECT_EQ(window->GetBitMap().Row(806)[806], 0);
    // Addresses are compared, because the window must share its screen's colour map and not hold a
    // copy.
    EXPECT_EQ(&window->GetColorMap(), &DefaultPublicScreen().GetColorMap());
    window->Update();
    RefreshWindows();
}

TEST(Window, RasterPortStartsFresh) {
    auto window = Window::Open(Description(0, 0, 50, 40));
    ASSERT_NE(window, nullptr);
    const RasterPort& rp = window->RPort();
    EXPECT_EQ(rp.GetAPen(), 1);
    EXPECT_EQ(rp.GetBPen(), 0);
    EXPECT_EQ(rp.GetDrMd(), DrawMode::Jam2);
    EXPECT_EQ(rp.CpX(), 0);
    EXPECT_EQ(rp.GetDrPt(), 0xFFFF);
}

TEST(Window, BackdropWindowsHaveNoBorders) {
    NewWindow d = Description(0, 0, 30, 20);
    d.backdrop = true;
    auto window = Window::Open(d);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->BorderTop(), 0);
    EXPECT_EQ(window->BorderRight(), 0);
    // A window with borders has its outline, pen 1, at this corner; a backdrop window has plain
    // background.
    EXPECT_EQ(window->RPort().ReadPixel(0, 0), 0);
}

TEST(Window, ImpossibleSizesAreRefused) {
    // A zero in either direction, a negative width and a width one above the limit must each give
    // null.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-5, 10}, {Bitmap::MaxSize + 1, 10}};
    for (const auto& s : sizes) EXPECT_EQ(Window::Open(Description(0, 0, s[0], s[1])), nullptr);
}

TEST(Window, TitlesAndScreens) {
    NewWindow d = Description(3, 4, 40, 30);
    d.title = "First";
    auto window = Window::Open(d);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title(), "First");
    window->SetTitle("Game");
    EXPECT_EQ(window->Title(), "Game");
    EXPECT_EQ(LockPubScreen(""), &DefaultPublicScreen());
    EXPECT_EQ(LockPubScreen("Workbench"), &DefaultPublicScreen());
    // An unknown name gives null and does not fall back to the default screen.
    EXPECT_EQ(LockPubScreen("Elsewhere"), nullptr);
    EXPECT_EQ(DefaultPublicScreen().Width(), 1024);
    EXPECT_EQ(DefaultPublicScreen().Height(), 768);
    // Declared before the window that refers to it, so the screen is destroyed after that window.
    PublicScreen own("Own", 320, 200);
    d.screen = &own;
    auto onOwn = Window::Open(d);
    ASSERT_NE(onOwn, nullptr);
    EXPECT_EQ(&onOwn->WScreen(), &own);
    EXPECT_EQ(&onOwn->GetColorMap(), &own.GetColorMap());
}

TEST(Window, WaitTOFReturnsWithoutADisplay) {
    auto window = Window::Open(Description(0, 0, 20, 20));
    ASSERT_NE(window, nullptr);
    window->RPort().WritePixel(7, 7);
    WaitTOF();
    // The second call has no new drawing to show and must return as well.
    WaitTOF();
    EXPECT_EQ(PeekSignals() & BreakSignal, 0u);
}

TEST(Window, OtherThreadsMayOpenDrawAndCloseWindows) {
    // Debug windows can be written from other threads while the main thread refreshes.
    auto mine = Window::Open(Description(0, 0, 20, 20));
    ASSERT_NE(mine, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> opened{0};
    std::thread other([&] {
        for (int i = 0; i < 200; ++i) {
            // Each window closes at the end of its round, so opening, drawing and closing all
            // overlap with the refreshes of the main thread.
            auto w = Window::Open(Description(i, i, 30, 30));
            // A failed opening is skipped without being counted, so the final comparison with 200
            // reports it.
            if (!w) continue;
            ++opened;
            w->RPort().RectFill(0, 0, 29, 29);
            w->SetTitle("Other");
            w->Update();
        }
        // Set after the last window has closed, this ends the main thread's loop.
        done = true;
    });
    while (!done) {
        RefreshWindows();
        mine->RPort().WritePixel(1, 1);
    }
    // The thread uses done and opened by reference, so it must finish before they go out of scope.
    other.join();
    EXPECT_EQ(opened, 200);
}

} // namespace
