// The only file of the window layer that calls SDL: real windows on the display.

#include "platform/Presenter.h"

#include "platform/ChangedTiles.h"
#include "platform/Display.h"
#include "platform/InputEvents.h"
#include "platform/TaskSignals.h"
#include "platform/Window.h"
#include "platform/WindowScale.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

struct Shown {
    SDL_Window* window = nullptr;
    SDL_Surface* pens = nullptr; // the bitmap seen as an 8-bit indexed surface
    // What the window's surface holds: the pens last sent, the colour map's change count
    // then and the surface they went to. A show sends only the tiles that changed.
    std::vector<Pen> sent;
    uint64_t colors = ~uint64_t{0};
    SDL_Surface* target = nullptr;
    // A window of another size than its bitmap shows the bitmap scaled: `frame` holds it
    // in the display's colours, and `place` says where it lies in the window.
    SDL_Surface* frame = nullptr;
    Placement place;
};

// Copies `from` of `frame` into `target` (of the same pixel format) with each pixel as a
// `factor` by `factor` block, the field starting at (left, top).
void CopyBlocks(const SDL_Surface* frame, const SDL_Rect& from, SDL_Surface* target, int left,
                int top, int factor) {
    const int bytes = target->format->BytesPerPixel;
    const auto* source = static_cast<const uint8_t*>(frame->pixels);
    auto* dest = static_cast<uint8_t*>(target->pixels);
    const size_t rowBytes = static_cast<size_t>(from.w) * static_cast<size_t>(factor * bytes);
    for (int y = from.y; y < from.y + from.h; ++y) {
        const uint8_t* in = source + static_cast<ptrdiff_t>(y) * frame->pitch +
                            static_cast<ptrdiff_t>(from.x) * bytes;
        uint8_t* first = dest + static_cast<ptrdiff_t>(top + y * factor) * target->pitch +
                         static_cast<ptrdiff_t>(left + from.x * factor) * bytes;
        uint8_t* out = first;
        for (int x = 0; x < from.w; ++x, in += bytes) {
            for (int i = 0; i < factor; ++i, out += bytes) std::memcpy(out, in, bytes);
        }
        for (int i = 1; i < factor; ++i)
            std::memcpy(first + static_cast<ptrdiff_t>(i) * target->pitch, first, rowBytes);
    }
}

class SdlPresenter final : public Presenter {
  public:
    bool Open(Window& window) override {
        const NewWindow& d = window.Description();
        // Any window but a backdrop can be resized and maximised; its bitmap is scaled.
        Uint32 flags = SDL_WINDOW_SHOWN;
        flags |= d.backdrop ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, d.activate ? "0" : "1");
        // A window larger than the screen opens smaller, with its shape kept.
        Area place{window.LeftEdge(), window.TopEdge(), window.Width(), window.Height()};
        if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0)
            place = FitWindow(place, Area{usable.x, usable.y, usable.w, usable.h});
        Shown shown;
        shown.window = SDL_CreateWindow(window.Title().c_str(), place.x, place.y, place.width,
                                        place.height, flags);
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
        SDL_FreeSurface(it->second.frame);
        SDL_DestroyWindow(it->second.window);
        shown_.erase(it);
    }

    void SetTitle(Window& window, std::string_view title) override {
        const auto it = shown_.find(&window);
        if (it == shown_.end()) return;
        const std::string text(title);
        SDL_SetWindowTitle(it->second.window, text.c_str());
    }

    // Converts the changed pens into the window's own surface and sends only those
    // rectangles to the display; everything after new colours or a new surface.
    void Show(Window& window) override {
        const auto it = shown_.find(&window);
        if (it == shown_.end()) return;
        Shown& shown = it->second;
        SDL_Surface* target = SDL_GetWindowSurface(shown.window);
        if (target == nullptr) return;
        const ColorMap& map = window.GetColorMap();
        if (map.Changes() != shown.colors || target != shown.target) {
            SDL_Color colors[ColorMap::NumPens];
            for (int pen = 0; pen < ColorMap::NumPens; ++pen) {
                const Rgb c = map.GetRGB(pen);
                colors[pen] = SDL_Color{c.r, c.g, c.b, 255};
            }
            SDL_SetPaletteColors(shown.pens->format->palette, colors, 0, ColorMap::NumPens);
            shown.colors = map.Changes();
            shown.target = target;
            shown.sent.clear();
        }
        const bool redraw = shown.sent.empty();
        const std::vector<TileRect> tiles =
            ChangedTiles(window.GetBitMap().Data(), window.Width(), window.Height(), shown.sent);
        if (tiles.empty()) return;
        if (target->w != window.Width() || target->h != window.Height()) {
            ShowScaled(window, shown, target, tiles, redraw);
            return;
        }
        shown.place = Placement{Area{0, 0, window.Width(), window.Height()}, 1};
        std::vector<SDL_Rect> rects;
        rects.reserve(tiles.size());
        for (const TileRect& tile : tiles) {
            SDL_Rect from{tile.x, tile.y, tile.width, tile.height};
            SDL_Rect to = from;
            SDL_BlitSurface(shown.pens, &from, target, &to);
            rects.push_back(from);
        }
        SDL_UpdateWindowSurfaceRects(shown.window, rects.data(), static_cast<int>(rects.size()));
    }

    void HandleEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT:
                SetSignals(BreakSignal);
                Post(InputEvent::Kind::Close, 0);
                break;
            case SDL_KEYDOWN:
                // A program that listens for keys decides what Escape means; for one that
                // does not, Escape breaks as closing the window does.
                if (event.key.keysym.sym == SDLK_ESCAPE && !ListeningForInput())
                    SetSignals(BreakSignal);
                if (event.key.keysym.sym == SDLK_F11) ToggleFullScreen(event.key.windowID);
                OnKey(event.key);
                break;
            case SDL_TEXTINPUT: OnText(event.text); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: OnButton(event.button); break;
            case SDL_MOUSEMOTION: OnMotion(event.motion); break;
            case SDL_DROPFILE: OnDrop(event.drop); break;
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
    // The changed tiles into the frame, then the frame scaled into the window: pixel
    // blocks at a whole-number scale (only the changed tiles), smoothly otherwise.
    void ShowScaled(Window& window, Shown& shown, SDL_Surface* target,
                    const std::vector<TileRect>& tiles, bool redraw) {
        if (shown.frame == nullptr || shown.frame->format->format != target->format->format) {
            SDL_FreeSurface(shown.frame);
            shown.frame = SDL_CreateRGBSurfaceWithFormat(0, window.Width(), window.Height(),
                                                         target->format->BitsPerPixel,
                                                         target->format->format);
            if (shown.frame == nullptr) return;
            redraw = true;
        }
        for (const TileRect& tile : tiles) {
            SDL_Rect from{tile.x, tile.y, tile.width, tile.height};
            SDL_Rect to = from;
            SDL_BlitSurface(shown.pens, &from, shown.frame, &to);
        }
        shown.place = PlaceBitmap(window.Width(), window.Height(), target->w, target->h);
        const Area& field = shown.place.field;
        SDL_Rect dest{field.x, field.y, field.width, field.height};
        if (redraw) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        std::vector<SDL_Rect> rects;
        if (shown.place.factor > 0 && !redraw) {
            const int k = shown.place.factor;
            if (SDL_LockSurface(target) != 0) return;
            for (const TileRect& tile : tiles) {
                const SDL_Rect from{tile.x, tile.y, tile.width, tile.height};
                CopyBlocks(shown.frame, from, target, field.x, field.y, k);
                rects.push_back(SDL_Rect{field.x + tile.x * k, field.y + tile.y * k, tile.width * k,
                                         tile.height * k});
            }
            SDL_UnlockSurface(target);
        } else if (shown.place.factor > 0) {
            if (SDL_LockSurface(target) != 0) return;
            const SDL_Rect all{0, 0, window.Width(), window.Height()};
            CopyBlocks(shown.frame, all, target, field.x, field.y, shown.place.factor);
            SDL_UnlockSurface(target);
            rects.push_back(SDL_Rect{0, 0, target->w, target->h});
        } else {
            SDL_SoftStretchLinear(shown.frame, nullptr, target, &dest);
            rects.push_back(redraw ? SDL_Rect{0, 0, target->w, target->h} : dest);
        }
        SDL_UpdateWindowSurfaceRects(shown.window, rects.data(), static_cast<int>(rects.size()));
    }

    void ToggleFullScreen(Uint32 windowId) {
        SDL_Window* const window = SDL_GetWindowFromID(windowId);
        if (window == nullptr) return;
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // A pointer position in the window as a position in the window's bitmap.
    void ToBitmap(Uint32 windowId, int& x, int& y) const {
        const auto id = byId_.find(windowId);
        if (id == byId_.end()) return;
        const Window* window = id->second;
        const auto it = shown_.find(id->second);
        if (it == shown_.end() || it->second.place.factor == 1) return;
        const Area& field = it->second.place.field;
        x = BitmapCoordinate(x, field.x, field.width, window->Width());
        y = BitmapCoordinate(y, field.y, field.height, window->Height());
    }

    void OnWindowEvent(const SDL_WindowEvent& e) {
        const auto it = byId_.find(e.windowID);
        if (it == byId_.end()) return;
        Window& window = *it->second;
        switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            // The display may have lost what the window showed: all of it goes again.
            if (const auto shown = shown_.find(&window); shown != shown_.end())
                shown->second.sent.clear();
            Show(window);
            break;
        case SDL_WINDOWEVENT_MOVED: window.MovedTo(e.data1, e.data2); break;
        case SDL_WINDOWEVENT_CLOSE:
            SetSignals(BreakSignal);
            Post(InputEvent::Kind::Close, e.windowID);
            break;
        default: break;
        }
    }

    // Input events go to a queue only when the program listens for them.
    static uint8_t Modifiers(Uint16 mod) {
        uint8_t bits = 0;
        if ((mod & KMOD_SHIFT) != 0) bits |= ShiftModifier;
        if ((mod & KMOD_CTRL) != 0) bits |= ControlModifier;
        if ((mod & KMOD_ALT) != 0) bits |= AltModifier;
        return bits;
    }

    const Window* WindowOf(Uint32 id) const {
        const auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    }

    void Post(InputEvent::Kind kind, Uint32 windowId) {
        if (!ListeningForInput()) return;
        InputEvent event;
        event.kind = kind;
        event.window = WindowOf(windowId);
        PostInputEvent(std::move(event));
    }

    // Keys without a character; printable keys arrive as text (as the layout makes them).
    void OnKey(const SDL_KeyboardEvent& e) {
        if (!ListeningForInput()) return;
        InputEvent event;
        event.window = WindowOf(e.windowID);
        event.modifiers = Modifiers(e.keysym.mod);
        switch (e.keysym.sym) {
        case SDLK_SPACE: event.key = Key::Space; break;
        case SDLK_LEFT: event.key = Key::Left; break;
        case SDLK_RIGHT: event.key = Key::Right; break;
        case SDLK_UP: event.key = Key::Up; break;
        case SDLK_DOWN: event.key = Key::Down; break;
        case SDLK_PAGEUP: event.key = Key::PageUp; break;
        case SDLK_PAGEDOWN: event.key = Key::PageDown; break;
        case SDLK_HOME: event.key = Key::Home; break;
        case SDLK_END: event.key = Key::End; break;
        case SDLK_ESCAPE: event.key = Key::Escape; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: event.key = Key::Return; break;
        case SDLK_F1: event.key = Key::F1; break;
        default:
            // Without text input the key's own character stands in.
            if (SDL_IsTextInputActive() || e.keysym.sym <= ' ' || e.keysym.sym >= 127) return;
            event.key = Key::Char;
            event.character = static_cast<char>(e.keysym.sym);
            event.modifiers &= static_cast<uint8_t>(~ShiftModifier);
            break;
        }
        PostInputEvent(std::move(event));
    }

    void OnText(const SDL_TextInputEvent& e) {
        if (!ListeningForInput()) return;
        const unsigned char c = static_cast<unsigned char>(e.text[0]);
        // One printable ASCII character; the space comes as its key.
        if (c <= ' ' || c >= 127 || e.text[1] != '\0') return;
        InputEvent event;
        event.window = WindowOf(e.windowID);
        event.key = Key::Char;
        event.character = static_cast<char>(c);
        event.modifiers = static_cast<uint8_t>(Modifiers(SDL_GetModState()) & ~ShiftModifier);
        PostInputEvent(std::move(event));
    }

    void OnButton(const SDL_MouseButtonEvent& e) {
        if (!ListeningForInput()) return;
        InputEvent event;
        event.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::ButtonDown
                                                   : InputEvent::Kind::ButtonUp;
        event.window = WindowOf(e.windowID);
        event.button = e.button;
        event.x = e.x;
        event.y = e.y;
        ToBitmap(e.windowID, event.x, event.y);
        event.modifiers = Modifiers(SDL_GetModState());
        PostInputEvent(std::move(event));
    }

    void OnMotion(const SDL_MouseMotionEvent& e) {
        // Only drags matter: motion with a button held.
        if (e.state == 0 || !ListeningForInput()) return;
        InputEvent event;
        event.kind = InputEvent::Kind::Motion;
        event.window = WindowOf(e.windowID);
        event.button = static_cast<int>(e.state);
        event.x = e.x;
        event.y = e.y;
        ToBitmap(e.windowID, event.x, event.y);
        PostInputEvent(std::move(event));
    }

    void OnDrop(const SDL_DropEvent& e) {
        if (e.file == nullptr) return;
        InputEvent event;
        event.kind = InputEvent::Kind::Drop;
        event.window = WindowOf(e.windowID);
        event.path = e.file;
        SDL_free(e.file);
        PostInputEvent(std::move(event));
    }

    std::unordered_map<Window*, Shown> shown_;
    std::unordered_map<Uint32, Window*> byId_;
};

} // namespace

std::unique_ptr<Presenter> MakeSdlPresenter() {
    // The display module starts SDL's video subsystem, once for the program.
    if (!DisplayAvailable()) return nullptr;
    // On X11 a window's surface goes to the server as it is (a shared-memory image). SDL
    // would otherwise put it through an OpenGL renderer, which loads a GL driver (without
    // a GPU Mesa's llvmpipe and LLVM: most of the program's memory) and costs a texture
    // upload per frame. Other drivers (Wayland) have no surface of their own and keep it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return std::make_unique<SdlPresenter>();
}

} // namespace platform
