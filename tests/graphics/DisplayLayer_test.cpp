// The display layer's own modules: window and screen tables, the font cache, held public
// screens, tag lists and the raster-port utilities.

#include "GraphicsFixture.h"
#include "graphics/Drawing.h"
#include "graphics/FontSupport.h"
#include "graphics/IntuiSupport.h"
#include "graphics/SimpleScreens.h"
#include "graphics/TagsUtils.h"
#include "platform/BuiltinFont.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using graphics_test::HaltMessage;
using graphics_test::HaltOutput;
using TagsUtils::TagItem;

// Drives the modules through their public calls and keeps no state of its own: windows, screens,
// font use counts and screen holds live in the modules' tables, and the tests reach them by
// number, name or pointer. A window or screen number is first reserved, may then be given a
// prepared description, is opened, and is closed at the end; the tests walk that order and
// departures from it. Ordinary refusals come back as an error flag or a false result, while broken
// preconditions halt with a message that HaltMessage and HaltOutput capture. Expecting 1 as the
// first number or count requires tables that are empty when a test begins.
class DisplayLayerTest : public graphics_test::GraphicsTest {};

TEST_F(DisplayLayerTest, WindowNumbersAreTheLowestFreeOnesUpToThirty) {
    std::vector<int32_t> taken;
    for (int i = 0; i < IntuiSupport::MaxWindows; ++i) {
        int32_t num = 0;
        // Starts as true so that the assertion proves the call clears the flag on success and does
        // not merely leave it alone.
        bool error = true;
        IntuiSupport::GetWindowNum(num, error);
        ASSERT_FALSE(error);
        EXPECT_EQ(num, i + 1);
        taken.push_back(num);
    }
    int32_t num = 0;
    bool error = false;
    IntuiSupport::GetWindowNum(num, error);
    EXPECT_TRUE(error);
    // With every other number still taken, 7 is the only one that can come back, so a number freed
    // in the middle of the range must be found again.
    IntuiSupport::CloseWindow(7); // Releases a reserved number as well.
    IntuiSupport::GetWindowNum(num, error);
    EXPECT_FALSE(error);
    EXPECT_EQ(num, 7);
}

TEST_F(DisplayLayerTest, CreateWindowOpensOnAReservedNumberOnly) {
    bool error = false;
    IntuiSupport::CreateWindow(3, 0, 0, 100, 80, "", false, false, false, false, false, false, 0,
                               error);
    EXPECT_TRUE(error); // Not reserved.
    int32_t num = 0;
    IntuiSupport::GetWindowNum(num, error);
    // The six flags are plain bools that compile in any order, so the description checks below are
    // what pins their positions: the first and fourth are set here, and the close gadget and drag
    // bar must be on with the size gadget off.
    IntuiSupport::CreateWindow(num, 20, 30, 100, 80, "Title", true, false, false, true, false,
                               false, 0, error);
    ASSERT_FALSE(error);
    platform::Window* window = IntuiSupport::RevealWindowPtr(num);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->LeftEdge(), 20);
    EXPECT_EQ(window->TopEdge(), 30);
    EXPECT_EQ(window->Width(), 100);
    EXPECT_EQ(window->Height(), 80);
    EXPECT_EQ(window->Title(), "Title");
    EXPECT_TRUE(window->Description().closeGadget);
    EXPECT_TRUE(window->Description().dragBar);
    EXPECT_FALSE(window->Description().sizeGadget);
    // Addresses are compared because callers must draw through the window's own raster port, not a
    // copy of it.
    EXPECT_EQ(IntuiSupport::GetWindowRastPort(num), &window->RPort());
    EXPECT_EQ(IntuiSupport::GetWindowScreen(num), &platform::DefaultPublicScreen());
    // An open number cannot be opened again.
    IntuiSupport::CreateWindow(num, 0, 0, 100, 80, "", false, false, false, false, false, false, 0,
                               error);
    EXPECT_TRUE(error);
    IntuiSupport::CloseWindow(num);
    EXPECT_EQ(IntuiSupport::RevealWindowPtr(num), nullptr);
    // A failed opening gives the number back.
    IntuiSupport::GetWindowNum(num, error);
    // The number was properly reserved just before, so it is the size of 0 by 0 that makes this
    // opening fail, not a missing reservation.
    IntuiSupport::CreateWindow(num, 0, 0, 0, 0, "", false, false, false, false, false, false, 0,
                               error);
    EXPECT_TRUE(error);
    int32_t again = 0;
    IntuiSupport::GetWindowNum(again, error);
    // Had the failed opening kept its number, the next free one would come back here, and each
    // failure would use up one of the thirty.
    EXPECT_EQ(again, num);
}

TEST_F(DisplayLayerTest, WindowsOnScreensOfTheTable) {
    int32_t screenNum = 0;
    bool error = false;
    IntuiSupport::GetScreenNum(screenNum, error);
    ASSERT_FALSE(error);
    int32_t num = 0;
    IntuiSupport::GetWindowNum(num, error);
    IntuiSupport::CreateWindow(num, 0, 0, 50, 50, "", false, false, false, false, false, false,
                               screenNum, error);
    EXPECT_TRUE(error); // The screen is reserved but not open.
    // The order matters: InitNewScreen makes the description, SetNewScreenFont changes it and
    // halts if there is none, and CreateScreen opens the screen from it.
    IntuiSupport::InitNewScreen(screenNum, 320, 200, "Custom", error);
    IntuiSupport::SetNewScreenFont(screenNum, "topaz.font", 8);
    IntuiSupport::CreateScreen(screenNum, error);
    ASSERT_FALSE(error);
    platform::PublicScreen* screen = IntuiSupport::RevealScreenPtr(screenNum);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Width(), 320);
    IntuiSupport::ColorScreen(screenNum, 20, 1, 2, 3);
    EXPECT_EQ(screen->GetColorMap().GetRGB(20), (platform::Rgb{1, 2, 3}));
    // The failed opening above gave its number back, so a number has to be reserved again before
    // CreateWindow will accept it.
    IntuiSupport::GetWindowNum(num, error);
    IntuiSupport::CreateWindow(num, 0, 0, 50, 50, "", false, false, false, false, true, false,
                               screenNum, error);
    ASSERT_FALSE(error);
    EXPECT_EQ(IntuiSupport::GetWindowScreen(num), screen);
    EXPECT_FALSE(screen->TitleShown()); // A backdrop window hides the screen's title bar.
    EXPECT_EQ(IntuiSupport::RevealWindowPtr(num)->BorderLeft(), 0);
    // The window's entry must be cleared along with the screen's, or RevealWindowPtr would go on
    // handing out a window whose screen is gone.
    IntuiSupport::CloseScreen(screenNum); // Closes the window on it first.
    EXPECT_EQ(IntuiSupport::RevealWindowPtr(num), nullptr);
    // Screen number 0 stands for the default public screen, so it still resolves after the table's
    // own screen is closed.
    EXPECT_EQ(IntuiSupport::RevealScreenPtr(0), &platform::DefaultPublicScreen());
}

TEST_F(DisplayLayerTest, DescriptionsMustBePreparedFirst) {
    // These setters have no error parameter, so calling one for a number without a prepared
    // description halts instead of reporting a refusal.
    EXPECT_EQ(HaltMessage([] { IntuiSupport::SetNewWindowGadgets(1, true, true, true, true); }),
              "NO NewWindow ALLOCATED");
    EXPECT_EQ(HaltMessage([] { IntuiSupport::SetNewWindowSuperBitMap(2, nullptr); }),
              "NO NewWindow ALLOCATED");
    EXPECT_EQ(HaltMessage([] { IntuiSupport::SetNewScreenFont(1, "topaz.font", 8); }),
              "NO NewScreen ALLOCATED");
    EXPECT_EQ(HaltMessage([] { IntuiSupport::SetNewScreenBitMap(11, nullptr); }),
              "NO NewScreen ALLOCATED");
    int32_t num = 0;
    bool error = false;
    IntuiSupport::GetWindowNum(num, error);
    IntuiSupport::InitNewWindow(num, 1, 2, 60, 40, error);
    ASSERT_FALSE(error);
    IntuiSupport::SetNewWindowGadgets(num, false, true, true, false);
    // The 500s and the false flags differ from the prepared values on purpose: a width of 60 and
    // the two gadgets can only come from the description made by InitNewWindow.
    IntuiSupport::CreateWindow(num, 500, 500, 500, 500, "", false, false, false, false, false,
                               false, 0, error);
    ASSERT_FALSE(error);
    const platform::Window* window = IntuiSupport::RevealWindowPtr(num);
    EXPECT_EQ(window->Width(), 60); // The prepared description wins.
    EXPECT_TRUE(window->Description().sizeGadget);
    EXPECT_TRUE(window->Description().depthGadget);
}

TEST_F(DisplayLayerTest, RegisteredWindowsAreNeverClosedHere) {
    platform::NewWindow d;
    d.width = 40;
    d.height = 40;
    std::unique_ptr<platform::Window> own = platform::Window::Open(d);
    int32_t num = 0;
    bool error = false;
    // RegisterWindow picks the number itself, so no GetWindowNum call comes first; the table only
    // borrows the pointer, and own keeps the window.
    IntuiSupport::RegisterWindow(own.get(), num, error);
    ASSERT_FALSE(error);
    EXPECT_EQ(IntuiSupport::RevealWindowPtr(num), own.get());
    IntuiSupport::CloseWindow(num); // Only forgets it; the owner closes it.
    EXPECT_EQ(IntuiSupport::RevealWindowPtr(num), nullptr);
    // Reads the window after CloseWindow: had the table destroyed it, this would touch freed
    // memory and own would delete it a second time.
    EXPECT_EQ(own->Width(), 40);
}

TEST_F(DisplayLayerTest, TheBuiltInFontIsTopazEight) {
    platform::Bitmap bitmap(10, 10);
    platform::RasterPort rp(&bitmap);
    const platform::Font* font = nullptr;
    ASSERT_TRUE(FontSupport::AccessFont(0, 2, 0, true, &rp, font));
    EXPECT_EQ(font, &platform::BuiltinFont());
    EXPECT_EQ(&rp.GetFont(), font);
    EXPECT_EQ(FontSupport::FontUseCount(font), 1);
    // Without a raster port the font is still opened and counted, so this use needs its own close
    // as well.
    ASSERT_TRUE(FontSupport::AccessFont(0, 2, 0, false, nullptr, font));
    EXPECT_EQ(FontSupport::FontUseCount(font), 2);
    // A style the font lacks is added on the raster port.
    ASSERT_TRUE(FontSupport::AccessFont(0, 2, platform::StyleBold, true, &rp, font));
    EXPECT_EQ(rp.GetSoftStyle(), platform::StyleBold);
    // The three successful calls brought the count to 3 and one close takes it to 2, which shows
    // that the bold request shares the plain font's entry.
    FontSupport::FsCloseFont(font);
    EXPECT_EQ(FontSupport::FontUseCount(font), 2);
}

TEST_F(DisplayLayerTest, FontsOutsideTheTableOrWithoutFilesAreRefused) {
    platform::Bitmap bitmap(10, 10);
    platform::RasterPort rp(&bitmap);
    const platform::Font* font = nullptr;
    EXPECT_FALSE(FontSupport::AccessFont(3, 0, 0, true, &rp, font));
    EXPECT_FALSE(FontSupport::AccessFont(0, 5, 0, true, &rp, font));
    EXPECT_FALSE(FontSupport::AccessSpecificFont("nosuch.font", 15, 0, true, &rp, font));
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(&rp.GetFont(), &platform::BuiltinFont()); // The port keeps its font.
    EXPECT_STREQ(FontSupport::FontFamilies[4][2].name, "sapphire.font");
    EXPECT_EQ(FontSupport::FontFamilies[4][2].height, 19);
    // The built-in font is there at its own height only when an exact match is not
    // demanded: topaz at 11 pixels gives the 8-pixel font.
    ASSERT_TRUE(FontSupport::AccessSpecificFont("topaz.font", 11, 0, true, &rp, font));
    EXPECT_EQ(font->Height(), 8);
}

TEST_F(DisplayLayerTest, HeldPublicScreensCountTheirHolds) {
    platform::PublicScreen* screen = nullptr;
    EXPECT_FALSE(SimpleScreens::IsHeldPublicScreen(""));
    ASSERT_TRUE(SimpleScreens::HoldPublicScreen("", true, screen));
    EXPECT_EQ(screen, &platform::DefaultPublicScreen());
    platform::Window* refWin = SimpleScreens::GetRefWin("");
    ASSERT_NE(refWin, nullptr);
    EXPECT_EQ(refWin->Width(), 10);
    EXPECT_EQ(refWin->Height(), 10);
    EXPECT_EQ(refWin->LeftEdge(), 0);
    EXPECT_EQ(SimpleScreens::GetHeldPublicScreenName(refWin), screen->Name());
    // The empty name and the screen's real name lead to the same count: this second hold makes it
    // 2, the first drop leaves 1 and the screen still held, and the second drop reaches 0, where
    // the reference window goes too.
    ASSERT_TRUE(SimpleScreens::HoldPublicScreen(screen->Name(), false, screen));
    SimpleScreens::DropPublicScreen("");
    EXPECT_TRUE(SimpleScreens::IsHeldPublicScreen(""));
    SimpleScreens::DropPublicScreen("");
    EXPECT_FALSE(SimpleScreens::IsHeldPublicScreen(""));
    EXPECT_EQ(SimpleScreens::GetRefWin(""), nullptr);
    EXPECT_EQ(HaltMessage([] { SimpleScreens::DropPublicScreen(""); }),
              "DropPublicScreen hold count already 0");
    // The variable still points to the default screen from the holds above, so the null below
    // shows that a refused hold clears it.
    EXPECT_FALSE(SimpleScreens::HoldPublicScreen("NoSuchScreen", false, screen));
    EXPECT_EQ(screen, nullptr);
}

TEST_F(DisplayLayerTest, TagListsAreWrittenAndEnded) {
    std::array<TagItem, 6> list{};
    // Three tags fill slots 0 to 2 and the end mark goes into slot 3. Each CatTag writes over the
    // end mark and sets a new one behind it, so after tags 4 and 5 the end is at index 5, the last
    // slot of six.
    TagsUtils::AsgTags3(list, {1, 10}, {2, 20}, {3, 30});
    EXPECT_EQ(list[2].tag, 3u);
    EXPECT_EQ(list[2].value, 30u);
    EXPECT_EQ(list[3].tag, TagsUtils::TagDone);
    TagsUtils::CatTag(list, 4, 40);
    TagsUtils::CatTag(list, 5, 50);
    EXPECT_EQ(TagsUtils::FindTagsEnd(list), 5u);
    EXPECT_EQ(list[4].value, 50u);
    TagsUtils::AsgTag(list, 9, 90); // Starts over.
    EXPECT_EQ(TagsUtils::FindTagsEnd(list), 1u);
    // Five tags are the most a list of six can take, since the end mark needs a slot too.
    TagsUtils::AsgTags5(list, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5});
    EXPECT_EQ(TagsUtils::FindTagsEnd(list), 5u);
}

TEST_F(DisplayLayerTest, TagListsNeverOverrun) {
    std::array<TagItem, 3> list{};
    // Every slot holds tag 7, so there is no end mark to find and the search has to stop at the
    // array's size.
    list.fill(TagItem{7, 7});
    std::string out = HaltOutput([&] { TagsUtils::CatTag(list, 1, 1); });
    EXPECT_EQ(out.rfind("<halted>", 0), 0u) << out;
    EXPECT_NE(out.find("Assertion FAILED - Halting..."), std::string::npos) << out;
    EXPECT_NE(out.find("FindTagsEnd overrun"), std::string::npos) << out;
    TagsUtils::AsgTag(list, 1, 1);
    // One tag is in slot 0 and the end mark in slot 1. Two more would fill slots 1 and 2 and put
    // the end mark in slot 3, past the array, so the room must be checked before the first write
    // for the list to stay ended.
    out = HaltOutput([&] { TagsUtils::CatTags2(list, {2, 2}, {3, 3}); });
    EXPECT_NE(out.find("CatTags overrun"), std::string::npos) << out;
    EXPECT_EQ(list[1].tag, TagsUtils::TagDone); // Nothing was written.
    out = HaltOutput([&] { TagsUtils::AsgTags3(list, {1, 1}, {2, 2}, {3, 3}); });
    EXPECT_NE(out.find("AsgTags overrun"), std::string::npos) << out;
}

TEST_F(DisplayLayerTest, RasterPortUtilities) {
    platform::Bitmap bitmap(16, 4);
    platform::RasterPort rp(&bitmap);
    rp.Move(0, 0);
    rp.Draw(3, 0); // Moves the pattern counter on.
    // Setting a line pattern must also restart it: the Draw above has moved the counter, and it
    // has to be back at 15 with the first-dot flag set, or the next line would begin partway
    // through the pattern.
    Drawing::SetDrPt(rp, 0xF0F0);
    EXPECT_EQ(rp.GetDrPt(), 0xF0F0);
    EXPECT_TRUE(rp.FirstDot());
    EXPECT_EQ(rp.PatternCount(), 15);
    rp.SetAreaOutline(true);
    Drawing::BndryOff(rp);
    EXPECT_FALSE(rp.AreaOutline());
    // A two-row area pattern: rows alternate.
    const uint16_t pattern[4] = {0xFFFF, 0x0000, 0xFFFF, 0xFFFF};
    // The last argument is the power of two of the row count, so 1 means two rows and the last two
    // entries must go unread. If four rows were used, row 3 would take 0xFFFF and be filled, where
    // the loop below expects 0.
    Drawing::SetAfPt(rp, pattern, 1);
    // In Jam1 only the pattern's set bits are drawn, so rows 1 and 3 keep the bitmap's 0 while
    // rows 0 and 2 get pen 5.
    rp.SetDrMd(platform::DrawMode::Jam1);
    rp.SetAPen(5);
    rp.RectFill(0, 0, 15, 3);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(rp.ReadPixel(2, y), y % 2 == 0 ? 5 : 0) << y;
}

} // namespace
