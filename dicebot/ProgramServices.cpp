#include "dicebot/ProgramServices.h"

#include "platform/Process.h"
#include "platform/TaskSignals.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Dicebot::ProgramServices {

void Assert(bool condition, const char* message, const char* unit) {
    if (condition) return;
    std::fprintf(stderr, "%s\n", message);
    // The platform's assertion failure: name the unit and end without any clean-up.
    const std::string program(platform::ProgramName());
    std::fprintf(stderr, "%s: assertion failed in %s\n", program.c_str(), unit);
    std::abort();
}

bool TstBreak() {
    return (platform::PeekSignals() & platform::BreakSignal) != 0;
}

void UpperCase(char* text) {
    for (char* c = text; *c != '\0'; ++c) {
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    }
}

void SystemTime(uint32_t& seconds, uint32_t& micros) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    seconds = static_cast<uint32_t>(us / 1000000);
    micros = static_cast<uint32_t>(us % 1000000);
}

uint32_t Random32(uint32_t state[2]) {
    // SplitMix64 over the two words taken as one 64-bit counter: every state advances,
    // and the output is well mixed even from nearby clock readings.
    uint64_t counter = (uint64_t{state[0]} << 32) | state[1];
    counter += 0x9E3779B97F4A7C15ull;
    state[0] = static_cast<uint32_t>(counter >> 32);
    state[1] = static_cast<uint32_t>(counter);
    uint64_t z = counter;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<uint32_t>(z >> 32);
}

} // namespace Dicebot::ProgramServices
