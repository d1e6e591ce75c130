#pragma once
// Bytes of the player as the report shows them: on one line and never too long.

#include <string>
#include <string_view>

namespace Botcheck {

// `bytes` with line feeds as "\n", carriage returns as "\r" and other control characters
// as "?", cut to 120 characters and "..." when longer.
std::string Shown(std::string_view bytes);

} // namespace Botcheck
