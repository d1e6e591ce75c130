/*
 * Starts SDL's video subsystem at most once, on the first question whether there is a display, and
 * shows modal message boxes on it. One lock guards the two flags that remember whether the start
 * was tried and whether it worked. A box goes through the same check, so without a display its
 * caller gets nothing back and can ask the user another way.
 */
#include "platform/Display.h"

#include <SDL.h>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::mutex displayLock;
bool tried = false;
bool available = false;

// A variable that is set but empty counts as unset, so DISPLAY="" alone names no session and SDL
// is not started.
bool SessionNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

} // namespace

bool DisplayAvailable() {
    std::lock_guard guard(displayLock);
    if (!tried) {
        tried = true;
        // SDL would otherwise take SIGINT and SIGTERM for itself and turn them into quit
        // events: Ctrl-C must stay the program's break, and SIGTERM must still end it.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        available = SessionNamed() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    return available;
}

// Setting `tried` makes this hold even before the first check: later checks answer no without
// starting SDL.
void ForgoDisplay() {
    std::lock_guard guard(displayLock);
    if (available) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    tried = true;
    available = false;
}

void ShutdownDisplay() {
    std::lock_guard guard(displayLock);
    if (available) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    available = false;
}

std::optional<size_t> ShowDisplayMessageBox(std::string_view title, std::string_view text,
                                            std::span<const std::string> buttons) {
    // The lock is held only inside the check, so other threads can still ask about the display
    // while the box waits for the user.
    if (buttons.empty() || !DisplayAvailable()) return std::nullopt;
    const std::string titleText(title);
    const std::string messageText(text);
    std::vector<SDL_MessageBoxButtonData> data(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        data[i].flags = 0;
        data[i].buttonid = static_cast<int>(i);
        data[i].text = buttons[i].c_str();
    }
    // With a single button front and back are the same entry, and the |= lets it keep both keys.
    data.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = titleText.c_str();
    box.message = messageText.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    box.colorScheme = nullptr;

    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return std::nullopt;
    // Closing the box without a button counts as Escape.
    if (chosen < 0 || static_cast<size_t>(chosen) >= buttons.size()) return buttons.size() - 1;
    return static_cast<size_t>(chosen);
}

} // namespace platform
