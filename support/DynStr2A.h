#pragma once
// Delimiters and tokens in dynamic strings. Delimiters are given as a fixed text of
// characters; WhiteSpaceDelims (a blank and a tab) is the usual one.

#include "support/DynStr0.h"

#include <cstdint>
#include <span>

namespace DynStr2A {

// A fixed text of 12 places holding a blank and a tab.
inline constexpr char WhiteSpaceDelims[12] = {' ', '\t'};

// Every leading delimiter character is replaced by `replacement`; a NUL replacement
// removes the leading delimiters instead.
void dStrLeading(DynStr& d, std::span<const char> delims, char replacement);
// The leading run of delimiters becomes one copy of the first delimiter character.
void dStrCollapseLeading(DynStr& d, std::span<const char> delims);
// Every run of delimiters becomes one copy of the first delimiter character.
void dStrCollapse(DynStr& d, std::span<const char> delims);

// Advance the position past delimiter (non-delimiter) characters, stopping at the end.
// A negative position counts as 0.
void dSkipDelims(const DynStr& d, std::span<const char> delims, int32_t& position);
void dSkipNonDelims(const DynStr& d, std::span<const char> delims, int32_t& position);

// Skips delimiters, then takes the run of non-delimiters as the token (re-sized by the
// DynStr3 policy, so never cut); the position ends just after the token. An empty token
// means the end of d.
void dNextToken(const DynStr& d, std::span<const char> delims, DynStr& token, int32_t& position);

} // namespace DynStr2A

using DynStr2A::WhiteSpaceDelims;
