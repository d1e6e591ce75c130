#include "platform/Window.h"

#include "platform/Presenter.h"
#include "platform/TaskSignals.h"
#include "platform/TimeSpec.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <new>
#include <stdexcept>
#include <strings.h>
#include <thread>
#include <vector>

namespace platform {

namespace {

// Chosen at first use and kept to the program's end, so that windows closed by late
// termination steps still find it.
Presenter* presenter = nullptr;
std::thread::id presenterThread;
std::vector<Window*> openWindows;
// Guards the presenter and the list of windows: debug windows may be opened, written and
// closed from other threads.
std::recursive_mutex windowsLock;

// How often a waiting program handles its window events: half a refresh tick, so that a
// key reaches a waiting viewer and its new frame is on screen within two ticks.
constexpr int EventPeriodMs = 8;

// When the calling thread's last refresh tick came, for frame timing records.
thread_local int64_t lastTickMicros = 0;

} // namespace

Presenter& ThePresenter() {
    std::lock_guard guard(windowsLock);
    if (presenter == nullptr) {
        std::unique_ptr<Presenter> chosen = MakeSdlPresenter();
        if (!chosen) chosen = MakeNullPresenter();
        presenter = chosen.release();
        presenterThread = std::this_thread::get_id();
        if (presenter->OnDisplay()) SetWaitHook(RefreshWindows, EventPeriodMs);
    }
    return *presenter;
}

PublicScreen::PublicScreen(std::string name, int width, int height)
    : name_(std::move(name)), width_(width), height_(height) {}

PublicScreen& DefaultPublicScreen() {
    static PublicScreen* const screen = [] {
        int width = 0, height = 0;
        ThePresenter().DisplaySize(width, height);
        if (width <= 0 || height <= 0) {
            width = 1024;
            height = 768;
        }
        return new PublicScreen("Workbench", width, height);
    }();
    return *screen;
}

PublicScreen* LockPubScreen(std::string_view name) {
    const bool isDefault =
        name.empty() || (name.size() == 9 && strncasecmp(name.data(), "Workbench", 9) == 0);
    if (isDefault) return &DefaultPublicScreen();
    return nullptr;
}

void UnlockPubScreen(PublicScreen*) {}

Window::Window(const NewWindow& description, PublicScreen& screen)
    : description_(description), screen_(&screen), title_(description.title),
      left_(description.left), top_(description.top),
      border_(description.backdrop ? 0 : BorderSize),
      bitmap_(description.width, description.height), rastPort_(&bitmap_) {
    if (border_ > 0) {
        rastPort_.SetDrMd(DrawMode::Jam1);
        rastPort_.SetAPen(1);
        const int right = Width() - 1, bottom = Height() - 1;
        rastPort_.Move(0, 0);
        rastPort_.Draw(right, 0);
        rastPort_.Draw(right, bottom);
        rastPort_.Draw(0, bottom);
        rastPort_.Draw(0, 0);
    }
    // The raster port starts as every new one does.
    rastPort_ = RasterPort(&bitmap_);
    bitmap_.SetAfterCopy([this] { Update(); });
}

std::unique_ptr<Window> Window::Open(const NewWindow& description) {
    if (description.width < 1 || description.height < 1 || description.width > Bitmap::MaxSize ||
        description.height > Bitmap::MaxSize)
        return nullptr;
    PublicScreen& screen =
        description.screen != nullptr ? *description.screen : DefaultPublicScreen();
    std::unique_ptr<Window> window;
    try {
        window.reset(new Window(description, screen));
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
    {
        std::lock_guard guard(windowsLock);
        if (!ThePresenter().Open(*window)) return nullptr;
        openWindows.push_back(window.get());
    }
    window->Update();
    return window;
}

Window::~Window() {
    std::lock_guard guard(windowsLock);
    // A window that the presenter refused was never listed.
    const auto it = std::find(openWindows.begin(), openWindows.end(), this);
    if (it != openWindows.end()) {
        openWindows.erase(it);
        ThePresenter().Close(*this);
    }
}

void Window::SetTitle(std::string_view title) {
    std::lock_guard guard(windowsLock);
    title_ = title;
    ThePresenter().SetTitle(*this, title_);
}

bool Window::OnDisplay() const {
    return ThePresenter().OnDisplay();
}

void Window::Update() {
    // Only the thread that started the display talks to it; drawing from other threads
    // shows at that thread's next refresh.
    std::lock_guard guard(windowsLock);
    if (std::this_thread::get_id() != presenterThread) return;
    const uint64_t colors = screen_->GetColorMap().Changes();
    if (bitmap_.Changes() == shownChanges && colors == shownColors) return;
    shownChanges = bitmap_.Changes();
    shownColors = colors;
    ThePresenter().Show(*this);
}

void RefreshWindows() {
    std::lock_guard guard(windowsLock);
    if (presenter == nullptr || std::this_thread::get_id() != presenterThread) return;
    presenter->HandleEvents();
    for (Window* w : openWindows) w->Update();
}

bool WindowsOnDisplay() {
    return ThePresenter().OnDisplay();
}

namespace {

int64_t RefreshPeriodNanos() {
    int rate = 0;
    {
        std::lock_guard guard(windowsLock);
        if (presenter != nullptr) rate = presenter->RefreshRate();
    }
    rate = rate > 0 ? std::clamp(rate, 10, 1000) : 60;
    return 1'000'000'000 / rate;
}

} // namespace

int64_t RefreshPeriodMicros() {
    return RefreshPeriodNanos() / 1000;
}

void WaitTOF() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point epoch = Clock::now();
    thread_local int64_t lastTick = -1;
    RefreshWindows();
    const auto period = std::chrono::nanoseconds(RefreshPeriodNanos());
    int64_t tick = (Clock::now() - epoch) / period + 1;
    if (tick <= lastTick) tick = lastTick + 1;
    lastTick = tick;
    std::this_thread::sleep_until(epoch + tick * period);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    lastTickMicros = MicrosFromTimespec(now);
}

int64_t LastTickMicros() {
    return lastTickMicros;
}

} // namespace platform
