/*
 * Prints debug lines and stack figures into two windows that open on first use, and asks the user
 * through requesters. One mutex guards the window records, while the switch and the level are
 * atomics read without it. Init belongs on the main thread before the rest, since it records the
 * thread and the stack position that later calls compare with. Debug holds the lock for one line;
 * DebugPause asks only after that lock is free, because its Off answer takes it again in DebugOff.
 */
#include "support/Debugging.h"

#include "platform/DebugWindow.h"
#include "platform/Process.h"
#include "support/Assertions.h"
#include "support/DebugIO.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Debugging {

namespace {

constexpr int TextPen = 2;
constexpr int BackgroundPen = 3;
constexpr int LinesPerWindow = 56;
constexpr size_t MaxTitle = 66;
constexpr size_t MaxPauseTitle = 82;
constexpr size_t MaxPauseText = 256;

struct WindowRecord {
    WindowRecord(const char* suffix_, int left_, int top_, int width_, int height_)
        : suffix(suffix_), left(left_), top(top_), width(width_), height(height_) {}
    const char* suffix;
    int left, top, width, height;
    bool open = false;
    bool failed = false; // Once set, the window is never opened again.
    std::unique_ptr<platform::DebugWindow> window;
    platform::DebugWindowInner inner{};
    int middle = 0;
    int lineBase = 0;
    int lineCounter = 0;
    std::string title;
};

std::atomic<bool> debugSwitch{false};
std::atomic<int32_t> level{0};
std::thread::id mainTask = std::this_thread::get_id();
std::atomic<bool> inDebug{false};
std::mutex lock;
std::uintptr_t stackBase = 0;
// The lowest address seen, which is the deepest use on a stack that grows downwards.
std::uintptr_t lowestStack = 0;

WindowRecord windows[2] = {
    WindowRecord(" Debugging", 10, 10, 500, 600),
    WindowRecord(" AvailMem", 300, 10, 300, 100),
};

std::uintptr_t StackPosition() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// Opens window `index` on first use; false when it is not available. Called under the
// lock.
bool OpenWindow(int index) {
    WindowRecord& w = windows[index];
    if (w.failed) return false;
    if (w.open) return true;
    w.title = std::string(platform::ProgramName()) + w.suffix;
    if (w.title.size() > MaxTitle) w.title.resize(MaxTitle);
    w.window = platform::OpenDebugWindow(
        {w.title, w.left, w.top, w.width, w.height, TextPen, BackgroundPen});
    if (!w.window) {
        // A failed opening is remembered, so later calls return at once instead of trying again;
        // Init clears the mark.
        w.failed = true;
        return false;
    }
    w.inner = w.window->Inner();
    w.middle = (w.inner.left + w.inner.right) / 2;
    w.lineBase = w.inner.top + 10;
    w.lineCounter = 0;
    w.open = true;
    return true;
}

// Closes every open window; `forGood` also marks them failed. Called under the lock.
void CloseWindows(bool forGood) {
    for (WindowRecord& w : windows) {
        // Windows never opened are marked too, so a call already past the switch test cannot open
        // one after Term.
        if (forGood) w.failed = true;
        if (!w.open) continue;
        w.open = false;
        w.window.reset();
    }
}

std::string Number(int64_t n, int width) {
    char buffer[32];
    // The width is a minimum: -5 with width 10 gets eight blanks in front, with width 0 none.
    std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(n));
    return buffer;
}

// Control characters and codes above 126 as "<octal>C>", at most MaxPauseText characters.
std::string Escaped(std::string_view message) {
    std::string text;
    for (const char c : message) {
        const auto code = static_cast<unsigned char>(c);
        // A tab (code 9) becomes "<11C>". The longest form, "<377C>", needs seven bytes with its
        // NUL. A NUL in the message is copied as it is.
        if ((code >= 1 && code <= 31) || code > 126) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "<%oC>", code);
            text += buffer;
        } else {
            text += c;
        }
        if (text.size() >= MaxPauseText) break;
    }
    // The last escape may run past the limit, so the excess is cut here, possibly within that
    // escape.
    if (text.size() > MaxPauseText) text.resize(MaxPauseText);
    return text;
}

// Clears in-debug and releases the lock when Debug ends, also by an exception.
struct DebugSection {
    // As a member, the guard locks before the constructor body runs and unlocks after the
    // destructor body.
    std::lock_guard<std::mutex> guard{lock};
    DebugSection() { inDebug = true; }
    ~DebugSection() { inDebug = false; }
};

} // namespace

void Init() {
    std::lock_guard guard(lock);
    mainTask = std::this_thread::get_id();
    // Stack depths count from this frame, so Init should be called near the bottom of the main
    // thread's stack.
    stackBase = lowestStack = StackPosition();
    for (WindowRecord& w : windows) {
        w.window.reset();
        w.open = false;
        w.failed = false;
    }
    debugSwitch = false;
    level = 0;
    inDebug = false;
}

void Term() {
    // Switched off before waiting for the lock, so new Debug calls return early instead of
    // queueing for it.
    debugSwitch = false;
    // The lock is scoped in Debug, so a program ending in the middle of a Debug call has
    // already released it on the way out.
    std::lock_guard guard(lock);
    CloseWindows(true);
}

void DebugOn(int32_t newLevel) {
    // Stored before the switch, so a thread that sees debugging on through this call also sees its
    // level.
    level = newLevel;
    debugSwitch = true;
}

void DebugOff() {
    // The mutex is not recursive: calling this with the lock held would deadlock.
    std::lock_guard guard(lock);
    debugSwitch = false;
    CloseWindows(false);
}

bool IsDebugOn() {
    return debugSwitch;
}

int32_t DebugLevel() {
    return level;
}

void Debug(std::string_view message, int64_t n) {
    if (!debugSwitch) return;
    DebugSection section;
    if (!OpenWindow(0)) return;
    WindowRecord& w = windows[0];
    // Clearing waits for the first line of the next page, so a full page stays readable until
    // then.
    if (w.lineCounter == 0) w.window->Clear();
    std::string line = std::this_thread::get_id() == mainTask ? "" : "*";
    line += message;
    line += Number(n, 10);
    w.window->Text(10, w.lineBase + 10 * w.lineCounter, line);
    w.window->Flush();
    if (++w.lineCounter >= LinesPerWindow) w.lineCounter = 0;
}

void DebugPause(std::string_view message, int64_t n) {
    Debug(message, n);
    // Without this test the requester would also appear when debugging is off, as Debug gives no
    // sign that it wrote nothing.
    if (!debugSwitch) return;
    std::string title = Number(n, 0) + "   " + std::string(platform::ProgramName()) + " DebugPause";
    if (title.size() > MaxPauseTitle) title.resize(MaxPauseTitle);
    // No lock is held here, so other threads can go on writing lines while the user decides.
    switch (DebugIO::DebugIOMsg(title, Escaped(message), "Cont|Halt|Off")) {
    case 1: return;
    // Fail does not return, so this case cannot run on into the next.
    case 2: Assertions::Fail("Ending");
    // Off is the rightmost button and arrives as 0.
    default: DebugOff(); return;
    }
}

void DebugQuery(std::string_view message) {
    const std::string title = std::string(platform::ProgramName()) + " Debug?";
    if (DebugIO::DebugIOMsg(title, message, "On|Off") == 1)
        DebugOn(0);
    else
        DebugOff();
}

void DebugStack() {
    // Another thread has its own stack, and its distance from stackBase would mean nothing.
    if (std::this_thread::get_id() != mainTask) return;
    const std::uintptr_t here = StackPosition();
    // Recorded even while the switch is off, so a later display includes earlier depths.
    if (here < lowestStack) lowestStack = here;
    if (!debugSwitch) return;
    std::lock_guard guard(lock);
    if (!OpenWindow(1)) return;
    WindowRecord& w = windows[1];
    // A base of 0x7000 and a position of 0x6F00 show as 256 bytes.
    const auto current = static_cast<int64_t>(stackBase) - static_cast<int64_t>(here);
    const auto deepest = static_cast<int64_t>(stackBase) - static_cast<int64_t>(lowestStack);
    w.window->Text(60, w.lineBase, "  Current ");
    w.window->Text(w.middle + 30, w.lineBase, "  Min/Max ");
    w.window->Text(10, w.lineBase + 30, "stack ");
    w.window->Text(60, w.lineBase + 30, Number(current, 10));
    w.window->Text(w.middle + 30, w.lineBase + 30, Number(deepest, 10));
    w.window->Flush();
}

} // namespace Debugging
