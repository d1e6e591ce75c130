/*
 * Keeps one counted entry per held public screen in a module-wide list. Holding locks the screen
 * and adds an entry, or raises the count of the entry already there; dropping lowers it and
 * removes the entry at zero. The lookups search the same list and change nothing.
 */
#include "graphics/SimpleScreens.h"

#include "support/Assertions.h"

#include <memory>
#include <vector>

namespace SimpleScreens {

namespace {

struct Hold {
    std::string name;
    platform::PublicScreen* screen = nullptr;
    int32_t count = 0;
    std::unique_ptr<platform::Window> refWin;
};

// Between calls every entry has a count of at least 1. Pointers from Find go stale once an entry
// is added or erased.
std::vector<Hold> holds;

// The default screen answers to "" as well as to its own name.
std::string Canonical(std::string_view name) {
    return name.empty() ? platform::DefaultPublicScreen().Name() : std::string(name);
}

Hold* Find(std::string_view name) {
    const std::string key = Canonical(name);
    for (Hold& h : holds) {
        if (h.name == key) return &h;
    }
    return nullptr;
}

} // namespace

void Init() {
    holds.clear();
}

void Term() {
    for (Hold& h : holds) {
        // The window lies on the screen, so it closes before the lock goes back.
        h.refWin.reset();
        platform::UnlockPubScreen(h.screen);
    }
    holds.clear();
}

bool HoldPublicScreen(std::string_view name, bool needRefWin, platform::PublicScreen*& screen) {
    Hold* hold = Find(name);
    if (hold == nullptr) {
        platform::PublicScreen* locked = platform::LockPubScreen(name);
        if (locked == nullptr) {
            screen = nullptr;
            return false;
        }
        holds.push_back(Hold{Canonical(name), locked, 0, nullptr});
        hold = &holds.back();
    }
    // A later hold can still add the window to a screen first held without one.
    if (needRefWin && hold->refWin == nullptr) {
        platform::NewWindow d;
        d.left = 0;
        d.top = 0;
        d.width = 10;
        d.height = 10;
        d.minWidth = 10;
        d.minHeight = 10;
        d.screen = hold->screen;
        hold->refWin = platform::Window::Open(d);
        if (hold->refWin == nullptr) {
            // Count 0 means this call added the entry, so it is the last one; earlier holds keep
            // theirs.
            if (hold->count == 0) {
                platform::UnlockPubScreen(hold->screen);
                holds.pop_back();
            }
            screen = nullptr;
            return false;
        }
    }
    hold->count += 1;
    screen = hold->screen;
    return true;
}

void DropPublicScreen(std::string_view name) {
    Hold* hold = Find(name);
    Assertions::Assert(hold != nullptr && hold->count > 0, "DropPublicScreen hold count already 0");
    hold->count -= 1;
    // After two holds, the first drop leaves count 1 and stops here.
    if (hold->count > 0) return;
    hold->refWin.reset();
    platform::UnlockPubScreen(hold->screen);
    holds.erase(holds.begin() + (hold - holds.data()));
}

bool IsHeldPublicScreen(std::string_view name) {
    return Find(name) != nullptr;
}

std::string GetHeldPublicScreenName(platform::Window* refWin) {
    for (const Hold& h : holds) {
        // Entries without a window store null, which a null argument would otherwise match.
        if (refWin != nullptr && h.refWin.get() == refWin) return h.name;
    }
    return "";
}

platform::Window* GetRefWin(std::string_view name) {
    Hold* hold = Find(name);
    return hold == nullptr ? nullptr : hold->refWin.get();
}

} // namespace SimpleScreens
