#include "platform/Presenter.h"

namespace platform {

namespace {

// Without a display windows live in memory only; nothing needs showing.
class NullPresenter final : public Presenter {
  public:
    bool Open(Window&) override { return true; }
    void Close(Window&) override {}
    void SetTitle(Window&, std::string_view) override {}
    void Show(Window&) override {}
    void HandleEvents() override {}
    bool OnDisplay() const override { return false; }
    int RefreshRate() const override { return 0; }
    void DisplaySize(int& width, int& height) const override { width = height = 0; }
};

} // namespace

std::unique_ptr<Presenter> MakeNullPresenter() {
    return std::make_unique<NullPresenter>();
}

} // namespace platform
