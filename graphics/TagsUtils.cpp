#include "graphics/TagsUtils.h"

#include "support/Assertions.h"
#include "support/DebugIO.h"

#include <string_view>

namespace TagsUtils {

namespace {

// A tag list that cannot be ended within its array is a programming fault: the user is
// told, then the program stops through the assertion exception so that the termination
// steps still run.
[[noreturn]] void Overrun(std::string_view what) {
    DebugIO::DebugIOMsg("Assertion FAILED - Halting...", what, "ok");
    throw Assertions::AssertException();
}

void Store(std::span<TagItem> list, size_t at, std::initializer_list<TagItem> pairs,
           std::string_view what) {
    if (at + pairs.size() + 1 > list.size()) Overrun(what);
    for (const TagItem& pair : pairs) list[at++] = pair;
    list[at] = TagItem{TagDone, 0};
}

} // namespace

size_t FindTagsEnd(std::span<const TagItem> list) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].tag == TagDone) return i;
    }
    Overrun("FindTagsEnd overrun");
}

void AsgTagList(std::span<TagItem> list, std::initializer_list<TagItem> pairs) {
    Store(list, 0, pairs, "AsgTags overrun");
}

void CatTagList(std::span<TagItem> list, std::initializer_list<TagItem> pairs) {
    Store(list, FindTagsEnd(list), pairs, "CatTags overrun");
}

} // namespace TagsUtils
