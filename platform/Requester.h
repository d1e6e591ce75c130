#pragma once
// Modal requesters: a title, a text and a row of buttons; the user picks one.

#include <span>
#include <string>
#include <string_view>

namespace platform {

// Shows the requester and returns the index of the chosen button counted from the
// left (0 .. buttons.size() - 1). Unattended runs answer from the environment variable
// VANTOR_ANSWERS (labels separated by commas, one per requester, any case); a label
// that is not a button, or a requester after the list is used up, gets the rightmost.
size_t ShowRequester(std::string_view title, std::string_view text,
                     std::span<const std::string> buttons);

} // namespace platform
