#pragma once
// Held public screens: a program holds a public screen by name (locking it on the first
// hold) and drops it again; the lock goes back with the last drop. A hold may ask for a
// reference window, a small window on the screen kept until the last drop.

#include "platform/Window.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace SimpleScreens {

void Init();
// Unlocks every screen still held and closes the reference windows.
void Term();

// Locks the public screen of that name ("" = the default) and counts one hold. Returns
// FALSE when there is no such screen (or its reference window cannot be opened).
bool HoldPublicScreen(std::string_view name, bool needRefWin, platform::PublicScreen*& screen);
// Lowers the hold count; halts with "DropPublicScreen hold count already 0" when the
// screen is not held.
void DropPublicScreen(std::string_view name);
bool IsHeldPublicScreen(std::string_view name);
// The name of the screen the reference window lies on (the held name), "" when there is
// none.
std::string GetHeldPublicScreenName(platform::Window* refWin);
// The reference window of a held screen, or null.
platform::Window* GetRefWin(std::string_view name);

} // namespace SimpleScreens
