#pragma once
// Requesters as the rest of the system asks for them.

#include <cstdint>
#include <string_view>

namespace DebugIO {

// Shows a requester; `buttons` holds the labels separated by "|". Every "%" of the
// text shows as "#", and the text is cut to 132 characters. Returns 1, 2, 3, ... for the
// buttons from the left, except the rightmost, which returns 0.
int32_t DebugIOMsg(std::string_view title, std::string_view text, std::string_view buttons);

} // namespace DebugIO
