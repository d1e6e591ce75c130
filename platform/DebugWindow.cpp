#include "platform/DebugWindow.h"

#include "platform/Display.h"
#include "platform/DisplayDebugWindow.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// The stand-in: rows of text on the error output.
class ErrorOutputWindow final : public DebugWindow {
  public:
    explicit ErrorOutputWindow(const DebugWindowSpec& spec)
        : inner_{0, 0, spec.width - 1, spec.height - 1} {}
    ~ErrorOutputWindow() override { Flush(); }

    DebugWindowInner Inner() const override { return inner_; }
    void Clear() override {}
    void Text(int, int y, std::string_view text) override {
        // Text at the same height is joined into one line; another height first writes out the
        // line so far.
        if (!row_.empty() && y != rowY_) Flush();
        rowY_ = y;
        row_ += text;
    }
    void Flush() override {
        if (row_.empty()) return;
        row_ += '\n';
        std::fputs(row_.c_str(), stderr);
        std::fflush(stderr);
        row_.clear();
    }

  private:
    DebugWindowInner inner_;
    std::string row_;
    int rowY_ = 0;
};

std::mutex openerLock;
DebugWindowOpener opener;

} // namespace

DebugWindowOpener SetDebugWindowOpener(DebugWindowOpener next) {
    std::lock_guard guard(openerLock);
    return std::exchange(opener, std::move(next));
}

std::unique_ptr<DebugWindow> OpenDebugWindow(const DebugWindowSpec& spec) {
    DebugWindowOpener current;
    {
        // The opener is copied under the lock and called after it, so it may itself call
        // SetDebugWindowOpener without a deadlock.
        std::lock_guard guard(openerLock);
        current = opener;
    }
    if (current) return current(spec);
    if (DisplayAvailable()) return OpenDisplayDebugWindow(spec);
    return std::make_unique<ErrorOutputWindow>(spec);
}

} // namespace platform
