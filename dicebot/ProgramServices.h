#pragma once
// Services that the dice player's own modules share: its assertion, the break test, the
// upper-casing of pipe paths, the system clock and the seeded 32-bit random generator.
// The player links nothing of the other programs, so it keeps these small versions itself.

#include <cstdint>

namespace Dicebot::ProgramServices {

// When `condition` is false, writes `message` and a line feed to the error output and ends
// the program abnormally at once, naming the source unit. Nothing is closed on this path.
void Assert(bool condition, const char* message, const char* unit);

// True when the user's break signal (Ctrl-C) is set.
bool TstBreak();

// Turns the letters a..z of a terminated string into upper case, in place.
void UpperCase(char* text);

// The system time as whole seconds and the microseconds within the second.
void SystemTime(uint32_t& seconds, uint32_t& micros);

// The seeded generator: the next uniform 32-bit number from a two-word state. Any state,
// all zeros included, gives a full sequence.
uint32_t Random32(uint32_t state[2]);

} // namespace Dicebot::ProgramServices
