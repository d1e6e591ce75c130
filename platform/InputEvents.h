#pragma once
// What the user does in the program's windows, as small events: a key with its modifiers,
// a mouse button pressed, released or held while moving, a file dropped, a window closed.
// The display layer queues them while it handles its window events (in RefreshWindows,
// which WaitTOF and the task-signal wait hook run), so they arrive where a program already
// waits. A program that wants them gives a signal bit: every queued event sets it, and
// the queue is kept only while someone listens. Closing a window sets the break signal as
// before, its event queued besides; Escape sets it only while nobody listens (a listener
// gets the key and decides what it means).

#include "platform/TaskSignals.h"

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

// Starts queueing events; each queued event sets `signal`. A second call changes the
// signal. StopInputEvents empties the queue and stops queueing.
void ListenForInput(SignalSet signal);
void StopInputEvents();
bool ListeningForInput();

// Takes the oldest queued event; false when there is none, and then the signal is
// cleared, so that a wait for it blocks again.
bool NextInputEvent(InputEvent& event);

// Queues an event (the display layer; tests). Ignored while nobody listens; the queue
// holds at most MaxQueuedEvents and drops the newest beyond that.
void PostInputEvent(InputEvent event);
inline constexpr int MaxQueuedEvents = 256;

} // namespace platform
