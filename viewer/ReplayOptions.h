#pragma once
// The values of the viewer's -Start and -Speed arguments: checked, converted, and on a bad
// value one line that says which value was wrong and why.

#include <cstddef>
#include <string>
#include <string_view>

namespace ReplayOptions {

// -Start SECS: a decimal number of seconds, 0 or more, given as milliseconds of match time.
bool ParseStart(std::string_view text, float& startMs, std::string& problem);
// A start later than the match's last snapshot (number `lastNumber` from 1, at `lastMs`)
// is past its end: true, with the problem naming the match's length.
bool PastTheEnd(std::string_view text, float startMs, std::size_t lastNumber, float lastMs,
                std::string& problem);
// -Speed X: a decimal number from 0.125 to 16.
bool ParseSpeed(std::string_view text, float& speed, std::string& problem);

} // namespace ReplayOptions
