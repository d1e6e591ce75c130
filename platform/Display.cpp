/*
 * Starts the installed display driver at most once, on the first question whether a display is
 * there, and remembers the answer. Message boxes and presenters ask first and reach the driver
 * only after a successful start, so a driver must be installed before that first question to
 * count.
 */
#include "platform/Display.h"

#include "platform/Presenter.h"

#include <mutex>

namespace platform {

namespace {

std::mutex displayLock;
std::optional<DisplayDriver> driver;
bool tried = false;
bool available = false;

} // namespace

void InstallDisplayDriver(const DisplayDriver& installed) {
    std::lock_guard guard(displayLock);
    driver = installed;
}

bool DisplayAvailable() {
    std::lock_guard guard(displayLock);
    if (!tried) {
        tried = true;
        available = driver.has_value() && driver->start();
    }
    return available;
}

void ForgoDisplay() {
    std::lock_guard guard(displayLock);
    if (available) driver->stop();
    // Marking the start as tried keeps later calls of DisplayAvailable from starting the driver.
    tried = true;
    available = false;
}

void ShutdownDisplay() {
    std::lock_guard guard(displayLock);
    if (available) driver->stop();
    available = false;
}

std::optional<size_t> ShowDisplayMessageBox(std::string_view title, std::string_view text,
                                            std::span<const std::string> buttons) {
    if (buttons.empty() || !DisplayAvailable()) return std::nullopt;
    return driver->messageBox(title, text, buttons);
}

std::unique_ptr<Presenter> MakeDisplayPresenter() {
    if (!DisplayAvailable()) return nullptr;
    return driver->makePresenter();
}

} // namespace platform
