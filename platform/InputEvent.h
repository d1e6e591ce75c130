#pragma once
// One thing the user did in a window: a key with its modifiers, a mouse button pressed,
// released or held while moving, a file dropped, a window closed. The queue that the
// display fills with them is platform/InputEvents.h.

#include <cstdint>
#include <string>

namespace platform {

class Window;

// Keys without a character of their own; printable keys come as Key::Char.
enum class Key : uint8_t {
    None,
    Char, // `character` holds it (ASCII), as the keyboard layout makes it.
    Space,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Escape,
    Return,
    F1,
};

enum Modifier : uint8_t {
    ShiftModifier = 1,
    ControlModifier = 2,
    AltModifier = 4,
};

struct InputEvent {
    enum class Kind : uint8_t { Key, ButtonDown, ButtonUp, Motion, Drop, Close };
    Kind kind = Kind::Key;
    const Window* window = nullptr; // The window it happened in; null when unknown.
    Key key = Key::None;
    char character = 0;    // Key::Char only.
    uint8_t modifiers = 0; // Modifier bits; Shift is not reported for characters.
    int button = 0;        // 1 left, 2 middle, 3 right; held buttons for Motion (bit 0 left).
    int x = 0, y = 0;      // Position in the window's raster port (its outer corner is 0, 0).
    std::string path;      // Drop: the file's path.
};

} // namespace platform
