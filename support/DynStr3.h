#pragma once
// Self-sizing edits of dynamic strings: each first re-sizes the string as the active
// policy of DynStr3Policies says for the length it will need, then does the edit of its
// DynStr0/DynStr1/DynStr1C namesake, so nothing is cut. A string that is not created (or
// disposed) is accepted: it gets a buffer when the needed length is not 0 and otherwise
// stays without one. A source may be the destination itself.

#include "support/DynStr0.h"

#include <cstdint>
#include <span>

namespace DynStr3 {

// Asks the policy about `needed`; on a change d gets a new buffer of the capacity the
// policy gives, holding d's old text (cut to the new capacity) when `keep` is true.
void SizeCheck(uint32_t needed, DynStr& d, bool keep);

void dStrAsgE(const DynStr& source, DynStr& destination);
void dStrInE(std::span<const char> text, DynStr& d);
void dStrCat(const DynStr& source, DynStr& destination);
void dStrPre(const DynStr& source, DynStr& destination);
void dStr0Pre(std::span<const char> text, DynStr& d);
void dStr0Cat(std::span<const char> text, DynStr& d);
// The segment is taken from the source's text as it was before any re-sizing, also when
// the source is the destination.
void dStrSeg(const DynStr& source, int32_t from, int32_t to, DynStr& destination);
void dChrCat(char c, DynStr& d);
void dChrPre(char c, DynStr& d);

} // namespace DynStr3
