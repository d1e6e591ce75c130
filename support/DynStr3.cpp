/*
 * Each edit here follows the same path: it takes a view of its source, has SizeCheckNoDealloc ask
 * the active policy for a capacity, then lets a DynStrDetail edit write into the resulting buffer.
 * The view is taken before the re-size, so when source and destination are one string it may point
 * into the replaced buffer. The local `old` therefore has to live until the edit has finished.
 */
#include "support/DynStr3.h"

#include "support/DynStr3Policies.h"
#include "support/DynStrDetail.h"

#include <algorithm>
#include <string_view>

namespace DynStr3 {

using namespace DynStrDetail;

namespace {

// The size check, but the old buffer is handed back instead of freed, so that a source
// read from it stays valid until the edit is done.
std::unique_ptr<char[]> SizeCheckNoDealloc(uint64_t needed, DynStr& d, bool keep) {
    // The sum is formed in 64 bits and capped here; wrapped to 32 bits, two huge lengths would ask
    // for a tiny buffer.
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(needed, UINT32_MAX));
    uint32_t capacity = d.capacity;
    if (!DynStr3Policies::ActivePolicy()(d.capacity, n, capacity)) return nullptr;
    DynStr fresh;
    DynStr0::dStrCreate(fresh, capacity);
    if (!fresh.text) return nullptr; // No memory: d stays as it is and the edit cuts.
    if (keep) AsgView(fresh, d.view());
    // The old buffer is moved out first, because the assignment below replaces d's text and would
    // free it.
    std::unique_ptr<char[]> old = std::move(d.text);
    d = std::move(fresh);
    return old;
}

std::string_view One(const char& c) {
    return c == '\0' ? std::string_view() : std::string_view(&c, 1);
}

} // namespace

void SizeCheck(uint32_t needed, DynStr& d, bool keep) {
    // The returned buffer is dropped at once, so views into d's earlier text end here if the
    // capacity changed.
    SizeCheckNoDealloc(needed, d, keep);
}

void dStrAsgE(const DynStr& source, DynStr& destination) {
    const std::string_view text = source.view();
    const auto old = SizeCheckNoDealloc(text.size(), destination, &source == &destination);
    AsgView(destination, text);
}

void dStrInE(std::span<const char> fixed, DynStr& d) {
    const std::string_view text = Fixed(fixed);
    const auto old = SizeCheckNoDealloc(text.size(), d, false);
    AsgView(d, text);
}

void dStrCat(const DynStr& source, DynStr& destination) {
    const std::string_view text = source.view();
    // The old text must be kept because CatView appends at d.length. With the standard settings,
    // 15 characters in 20 places plus 10 more need 25, so the capacity becomes 80.
    const auto old =
        SizeCheckNoDealloc(uint64_t{destination.length} + text.size(), destination, true);
    CatView(destination, text);
}

void dStrPre(const DynStr& source, DynStr& destination) {
    const std::string_view text = source.view();
    const auto old =
        SizeCheckNoDealloc(uint64_t{destination.length} + text.size(), destination, true);
    PreView(destination, text);
}

void dStr0Pre(std::span<const char> fixed, DynStr& d) {
    const std::string_view text = Fixed(fixed);
    const auto old = SizeCheckNoDealloc(uint64_t{d.length} + text.size(), d, true);
    PreView(d, text);
}

void dStr0Cat(std::span<const char> fixed, DynStr& d) {
    const std::string_view text = Fixed(fixed);
    const auto old = SizeCheckNoDealloc(uint64_t{d.length} + text.size(), d, true);
    CatView(d, text);
}

void dStrSeg(const DynStr& source, int32_t from, int32_t to, DynStr& destination) {
    const std::string_view segment = Segment(source.view(), from, to);
    const auto old = SizeCheckNoDealloc(segment.size(), destination, &source == &destination);
    AsgView(destination, segment);
}

void dChrCat(char c, DynStr& d) {
    // A NUL adds nothing, and returning here also skips the size check, so an oversized string
    // isn't shrunk by it.
    if (c == '\0') return;
    const auto old = SizeCheckNoDealloc(uint64_t{d.length} + 1, d, true);
    CatView(d, One(c));
}

void dChrPre(char c, DynStr& d) {
    if (c == '\0') return;
    const auto old = SizeCheckNoDealloc(uint64_t{d.length} + 1, d, true);
    PreView(d, One(c));
}

} // namespace DynStr3
