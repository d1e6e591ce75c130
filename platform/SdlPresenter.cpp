// The only file of the window layer that calls SDL: real windows on the display.

#include "platform/Presenter.h"

#include "platform/Display.h"
#include "platform/TaskSignals.h"
#include "platform/Window.h"

#include <SDL.h>

#include <unordered_map>

namespace platform {

namespace {

struct Shown {
    SDL_Window* window = nullptr;
    SDL_Surface* pens = nullptr; // the bitmap seen as an 8-bit indexed surface
};

class SdlPresenter final : public Presenter {
  public:
    bool Open(Window& window) override {
        const NewWindow& d = window.Description();
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (d.backdrop) flags |= SDL_WINDOW_BORDERLESS;
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, d.activate ? "0" : "1");
        Shown shown;
        shown.window = SDL_CreateWindow(window.Title().c_str(), window.LeftEdge(), window.TopEdge(),
                                        window.Width(), window.Height(), flags);
        if (shown.window == nullptr) return false;
        shown.pens = SDL_CreateRGBSurfaceWithFormatFrom(window.GetBitMap().Data(), window.Width(),
                                                        window.Height(), 8, window.Width(),
                                                        SDL_PIXELFORMAT_INDEX8);
        if (shown.pens == nullptr) {
            SDL_DestroyWindow(shown.window);
            return false;
        }
        shown_[&window] = shown;
        byId_[SDL_GetWindowID(shown.window)] = &window;
        return true;
    }

    void Close(Window& window) override {
        const auto it = shown_.find(&window);
        if (it == shown_.end()) return;
        byId_.erase(SDL_GetWindowID(it->second.window));
        SDL_FreeSurface(it->second.pens);
        SDL_DestroyWindow(it->second.window);
        shown_.erase(it);
    }

    void SetTitle(Window& window, std::string_view title) override {
        const auto it = shown_.find(&window);
        if (it == shown_.end()) return;
        const std::string text(title);
        SDL_SetWindowTitle(it->second.window, text.c_str());
    }

    void Show(Window& window) override {
        const auto it = shown_.find(&window);
        if (it == shown_.end()) return;
        const Shown& shown = it->second;
        SDL_Color colors[ColorMap::NumPens];
        const ColorMap& map = window.GetColorMap();
        for (int pen = 0; pen < ColorMap::NumPens; ++pen) {
            const Rgb c = map.GetRGB(pen);
            colors[pen] = SDL_Color{c.r, c.g, c.b, 255};
        }
        SDL_SetPaletteColors(shown.pens->format->palette, colors, 0, ColorMap::NumPens);
        SDL_Surface* target = SDL_GetWindowSurface(shown.window);
        if (target == nullptr) return;
        SDL_BlitSurface(shown.pens, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(shown.window);
    }

    void HandleEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT: SetSignals(BreakSignal); break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE) SetSignals(BreakSignal);
                break;
            case SDL_WINDOWEVENT: OnWindowEvent(event.window); break;
            default: break;
            }
        }
    }

    bool OnDisplay() const override { return true; }

    int RefreshRate() const override {
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 0;
        return mode.refresh_rate;
    }

    void DisplaySize(int& width, int& height) const override {
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(0, &mode) != 0) {
            width = height = 0;
            return;
        }
        width = mode.w;
        height = mode.h;
    }

  private:
    void OnWindowEvent(const SDL_WindowEvent& e) {
        const auto it = byId_.find(e.windowID);
        if (it == byId_.end()) return;
        Window& window = *it->second;
        switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED: Show(window); break;
        case SDL_WINDOWEVENT_MOVED: window.MovedTo(e.data1, e.data2); break;
        case SDL_WINDOWEVENT_CLOSE: SetSignals(BreakSignal); break;
        default: break;
        }
    }

    std::unordered_map<Window*, Shown> shown_;
    std::unordered_map<Uint32, Window*> byId_;
};

} // namespace

std::unique_ptr<Presenter> MakeSdlPresenter() {
    // The display module starts SDL's video subsystem, once for the program.
    if (!DisplayAvailable()) return nullptr;
    return std::make_unique<SdlPresenter>();
}

} // namespace platform
