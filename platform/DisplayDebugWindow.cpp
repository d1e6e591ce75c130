/*
 * Opens a platform window for a debug window's description and draws into its raster port. Clear
 * and Text only draw; Flush updates the window to show the result. The adapter owns the window, so
 * destroying it destroys the window too.
 */
#include "platform/DisplayDebugWindow.h"

#include "platform/Window.h"

namespace platform {

namespace {

class DisplayDebugWindow final : public DebugWindow {
  public:
    DisplayDebugWindow(std::unique_ptr<Window> window, const DebugWindowSpec& spec)
        : window_(std::move(window)), textPen_(static_cast<Pen>(spec.textPen)),
          backgroundPen_(static_cast<Pen>(spec.backgroundPen)) {
        // The inner area gets the background pen at once, before the first text arrives.
        Clear();
        Flush();
    }

    DebugWindowInner Inner() const override {
        // Right and bottom are the last pixels inside the borders: a width of 200 with a right
        // border of 4 gives 195.
        return {window_->BorderLeft(), window_->BorderTop(),
                window_->Width() - 1 - window_->BorderRight(),
                window_->Height() - 1 - window_->BorderBottom()};
    }

    void Clear() override {
        RasterPort& rp = window_->RPort();
        const DebugWindowInner inner = Inner();
        rp.SetDrMd(DrawMode::Jam1);
        rp.SetAPen(backgroundPen_);
        rp.RectFill(inner.left, inner.top, inner.right, inner.bottom);
    }

    void Text(int x, int y, std::string_view text) override {
        RasterPort& rp = window_->RPort();
        // Jam2 also paints the background of the characters, so new text replaces what stood
        // beneath it. Clear changes the mode and the A pen, hence both are set again here.
        rp.SetDrMd(DrawMode::Jam2);
        rp.SetAPen(textPen_);
        rp.SetBPen(backgroundPen_);
        rp.Move(x, y);
        rp.Text(text);
    }

    void Flush() override { window_->Update(); }

  private:
    std::unique_ptr<Window> window_;
    Pen textPen_;
    Pen backgroundPen_;
};

} // namespace

std::unique_ptr<DebugWindow> OpenDisplayDebugWindow(const DebugWindowSpec& spec) {
    NewWindow description;
    description.left = spec.left;
    description.top = spec.top;
    description.width = spec.width;
    description.height = spec.height;
    description.title = spec.title;
    description.dragBar = true;
    description.depthGadget = true;
    std::unique_ptr<Window> window = Window::Open(description);
    if (!window) return nullptr;
    return std::make_unique<DisplayDebugWindow>(std::move(window), spec);
}

} // namespace platform
