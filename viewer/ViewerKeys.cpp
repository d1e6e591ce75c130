/*
 * Turns key events into viewer actions by searching one constant table, whose rows also supply the
 * key names and descriptions as text. A lookup goes row by row and binding by binding, and the
 * first match decides. Nothing here changes at run time, so calls may come in any order.
 */
#include "viewer/ViewerKeys.h"

#include <cctype>

namespace ViewerKeys {

namespace {

using platform::Key;

constexpr Binding K(Key key, bool shift = false) {
    return Binding{key, 0, shift};
}
constexpr Binding C(char character) {
    return Binding{Key::Char, character, false};
}

constexpr Row Rows[] = {
    {Action::TogglePause, "Space", "pause / resume", {K(Key::Space)}},
    {Action::StepForward, "Right", "one snapshot forward (pauses first)", {K(Key::Right)}},
    {Action::StepBack, "Left", "one snapshot back (pauses first)", {K(Key::Left)}},
    {Action::StepForward10, "Shift+Right", "10 snapshots forward", {K(Key::Right, true)}},
    {Action::StepBack10, "Shift+Left", "10 snapshots back", {K(Key::Left, true)}},
    {Action::TimeForward, "Page Down", "10 seconds of match time forward", {K(Key::PageDown)}},
    {Action::TimeBack, "Page Up", "10 seconds of match time back", {K(Key::PageUp)}},
    {Action::First, "Home", "first snapshot", {K(Key::Home)}},
    {Action::Last, "End", "last snapshot", {K(Key::End)}},
    {Action::Faster, "+ or ]", "faster (1/8, 1/4, 1/2, 1, 2, 4, 8, 16)", {C('+'), C(']')}},
    {Action::Slower, "- or [", "slower", {C('-'), C('[')}},
    {Action::NormalSpeed, "0 or =", "back to 1x", {C('0'), C('=')}},
    {Action::ToggleStatus, "H", "status overlay and timeline on / off", {C('h')}},
    {Action::NextEvent, "N", "next event of the kinds shown (pauses first)", {C('n')}},
    {Action::PreviousEvent, "P", "previous event of the kinds shown (pauses first)", {C('p')}},
    {Action::CycleEvents,
     "E",
     "events shown: all, captures, lead changes, seam crossings, none",
     {C('e')}},
    {Action::CycleLayers,
     "D",
     "drawings shown (-Debug): all layers, each layer alone, none",
     {C('d')}},
    {Action::Help, "? or F1", "this help, until any key", {C('?'), K(Key::F1)}},
    {Action::End, "Escape", "end the replay (as closing the window)", {K(Key::Escape)}},
};

bool Matches(const Binding& b, const platform::InputEvent& e) {
    // A row with one key leaves its second binding at Key::None. Without the first test, an event
    // whose key is None would match that slot in the first row and toggle the pause.
    if (b.key == Key::None || b.key != e.key) return false;
    // Shift is not compared for characters: 'N' and 'n' both give NextEvent, with or without it.
    if (b.key == Key::Char)
        return std::tolower(static_cast<unsigned char>(b.character)) ==
               std::tolower(static_cast<unsigned char>(e.character));
    // Shift must agree exactly: Shift+Right passes over StepForward and reaches StepForward10,
    // while Shift+Space finds no row. Other modifiers are ignored.
    return b.shift == ((e.modifiers & platform::ShiftModifier) != 0);
}

} // namespace

std::span<const Row> Table() {
    // The span views static storage, so it stays valid after the return.
    return Rows;
}

Action ActionFor(const platform::InputEvent& event) {
    if (event.kind != platform::InputEvent::Kind::Key) return Action::None;
    for (const Row& row : Rows)
        for (const Binding& b : row.bindings)
            if (Matches(b, event)) return row.action;
    return Action::None;
}

std::string MarkdownTable() {
    std::string text = "| Key | Does |\n|---|---|\n";
    for (const Row& row : Rows) {
        // A '|' in either text would split the Markdown cell.
        text += "| `" + std::string(row.keys) + "` | " + row.what + " |\n";
    }
    return text;
}

} // namespace ViewerKeys
