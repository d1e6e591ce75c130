#pragma once
// Delimiter handling and tokens on fixed texts (see Str0.h). Delimiters are given as a
// fixed text of characters.

#include <cstdint>
#include <span>

namespace Str2 {

// Leading delimiter characters are replaced by `replacement`; a NUL replacement removes
// them instead.
void StrLeading(std::span<char> text, std::span<const char> delims, char replacement);

// Every run of delimiter characters becomes one copy of the first delimiter character.
void StrCollapse(std::span<char> text, std::span<const char> delims);

// Advance `position` while it is below `length` and the character there is (is not) a
// delimiter. `length` is clamped to the array and a negative position counts as 0.
void SkipDelims(std::span<const char> text, int32_t length, std::span<const char> delims,
                int32_t& position);
void SkipNonDelims(std::span<const char> text, int32_t length, std::span<const char> delims,
                   int32_t& position);

// Skips delimiters, then copies the following run of non-delimiters into `token` (cut at
// its size); `position` ends just after the run. An empty token means the end of the text.
void NextToken(std::span<const char> text, int32_t length, std::span<const char> delims,
               std::span<char> token, int32_t& position);

} // namespace Str2
