#pragma once
// The keys of the game window: one table that the viewer acts on, that the help overlay
// shows and that the README's list of keys is made from (a test keeps them equal).

#include "platform/InputEvents.h"

#include <array>
#include <span>
#include <string>

namespace ViewerKeys {

enum class Action : uint8_t {
    None,
    TogglePause,
    StepForward,
    StepBack,
    StepForward10,
    StepBack10,
    TimeForward,
    TimeBack,
    First,
    Last,
    Faster,
    Slower,
    NormalSpeed,
    ToggleStatus,
    NextEvent,
    PreviousEvent,
    CycleEvents,
    CycleLayers,
    Help,
    End,
};

// A key that triggers an action: a named key (with or without Shift) or a character
// (letters in either case).
struct Binding {
    platform::Key key = platform::Key::None;
    char character = 0;
    bool shift = false;
};

struct Row {
    Action action;
    const char* keys; // As the help and the README name them.
    const char* what;
    std::array<Binding, 2> bindings;
};

std::span<const Row> Table();

// The action of a key event; None for keys the table does not hold and for other events.
Action ActionFor(const platform::InputEvent& event);

// The table as the README's Markdown table ("| Key | Does |" and one line per row).
std::string MarkdownTable();

// Match time moved by TimeForward and TimeBack, and snapshots moved by the 10-steps.
inline constexpr float TimeStepMs = 10000.0f;
inline constexpr int BigStep = 10;

} // namespace ViewerKeys
