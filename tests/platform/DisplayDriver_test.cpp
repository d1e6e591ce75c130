// The display as the portable core sees it: whatever driver is installed is started once,
// serves the message boxes and the windows' presenter while its display is there, and is
// stopped when the program forgoes the display. A recording driver stands in for SDL.

#include "platform/Display.h"
#include "platform/Presenter.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// What the driver was asked, in order.
std::vector<std::string> calls;

class RecordingPresenter final : public Presenter {
  public:
    bool Open(Window& window) override {
        calls.push_back("open " + window.Title());
        return true;
    }
    void Close(Window& window) override { calls.push_back("close " + window.Title()); }
    void SetTitle(Window&, std::string_view) override {}
    void Show(Window&) override {}
    void HandleEvents() override {}
    bool OnDisplay() const override { return true; }
    int RefreshRate() const override { return 0; }
    void DisplaySize(int& width, int& height) const override {
        width = 640;
        height = 480;
    }
};

const DisplayDriver recording{
    [] {
        calls.emplace_back("start");
        return true;
    },
    [] { calls.emplace_back("stop"); },
    [](std::string_view title, std::string_view,
       std::span<const std::string> buttons) -> std::optional<size_t> {
        calls.push_back("box " + std::string(title));
        return buttons.size() - 1;
    },
    []() -> std::unique_ptr<Presenter> {
        calls.emplace_back("presenter");
        return std::make_unique<RecordingPresenter>();
    },
};

TEST(DisplayDriver, ServesTheDisplayUntilTheProgramForgoesIt) {
    // Installed before anything asks for the display, in place of the test programs' SDL.
    InstallDisplayDriver(recording);
    const std::string buttons[] = {"Yes", "No"};
    EXPECT_TRUE(DisplayAvailable());
    EXPECT_TRUE(DisplayAvailable());
    EXPECT_EQ(ShowDisplayMessageBox("Asked", "text", buttons), 1u);
    EXPECT_EQ(ShowDisplayMessageBox("No buttons", "text", {}), std::nullopt);
    NewWindow description;
    description.width = 100;
    description.height = 50;
    description.title = "Game";
    {
        const std::unique_ptr<Window> window = Window::Open(description);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->OnDisplay());
        EXPECT_EQ(DefaultPublicScreen().Width(), 640);
    }
    ForgoDisplay();
    EXPECT_FALSE(DisplayAvailable());
    EXPECT_EQ(ShowDisplayMessageBox("After", "text", buttons), std::nullopt);
    ForgoDisplay();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "box Asked", "presenter", "open Game",
                                               "close Game", "stop"}));
}

} // namespace
