#pragma once
// The values of the viewer's -Start and -Speed arguments: checked, converted, and on a bad
// value one line that says which value was wrong and why.

#include <string>
#include <string_view>

namespace ReplayOptions {

// -Start SECS: a decimal number of seconds, 0 or more, given as milliseconds of match time.
bool ParseStart(std::string_view text, float& startMs, std::string& problem);
// -Speed X: a decimal number from 0.125 to 16.
bool ParseSpeed(std::string_view text, float& speed, std::string& problem);

} // namespace ReplayOptions
