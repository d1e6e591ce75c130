#pragma once
// Tag lists: arrays of (tag, value) pairs ended by a pair whose tag is 0, used to pass
// options to platform calls. The Asg forms write their pairs from the start of the list;
// the Cat forms append them at the current end. Every form ends the list again and
// never writes past the array: a list without room stops the program with a requester.

#include <cstdint>
#include <initializer_list>
#include <span>

namespace TagsUtils {

struct TagItem {
    uint32_t tag;
    uint32_t value;
};

constexpr uint32_t TagDone = 0;

// Index of the end pair (the first whose tag is 0). A list without one within its
// array shows "FindTagsEnd overrun" and stops the program.
size_t FindTagsEnd(std::span<const TagItem> list);

// The general forms behind the named ones below.
void AsgTagList(std::span<TagItem> list, std::initializer_list<TagItem> pairs);
void CatTagList(std::span<TagItem> list, std::initializer_list<TagItem> pairs);

inline void AsgTag(std::span<TagItem> list, uint32_t tag, uint32_t value) {
    AsgTagList(list, {{tag, value}});
}
inline void AsgTags2(std::span<TagItem> l, TagItem a, TagItem b) {
    AsgTagList(l, {a, b});
}
inline void AsgTags3(std::span<TagItem> l, TagItem a, TagItem b, TagItem c) {
    AsgTagList(l, {a, b, c});
}
inline void AsgTags4(std::span<TagItem> l, TagItem a, TagItem b, TagItem c, TagItem d) {
    AsgTagList(l, {a, b, c, d});
}
inline void AsgTags5(std::span<TagItem> l, TagItem a, TagItem b, TagItem c, TagItem d, TagItem e) {
    AsgTagList(l, {a, b, c, d, e});
}
inline void AsgTags6(std::span<TagItem> l, TagItem a, TagItem b, TagItem c, TagItem d, TagItem e,
                     TagItem f) {
    AsgTagList(l, {a, b, c, d, e, f});
}
inline void AsgTags7(std::span<TagItem> l, TagItem a, TagItem b, TagItem c, TagItem d, TagItem e,
                     TagItem f, TagItem g) {
    AsgTagList(l, {a, b, c, d, e, f, g});
}
inline void AsgTags8(std::span<TagItem> l, TagItem a, TagItem b, TagItem c, TagItem d, TagItem e,
                     TagItem f, TagItem g, TagItem h) {
    AsgTagList(l, {a, b, c, d, e, f, g, h});
}
inline void AsgTags9(std::span<TagItem> l, TagItem a, TagItem b, TagItem c, TagItem d, TagItem e,
                     TagItem f, TagItem g, TagItem h, TagItem i) {
    AsgTagList(l, {a, b, c, d, e, f, g, h, i});
}
inline void AsgTags10(std::span<TagItem> l, TagItem a, TagItem b, TagItem c, TagItem d, TagItem e,
                      TagItem f, TagItem g, TagItem h, TagItem i, TagItem j) {
    AsgTagList(l, {a, b, c, d, e, f, g, h, i, j});
}

inline void CatTag(std::span<TagItem> list, uint32_t tag, uint32_t value) {
    CatTagList(list, {{tag, value}});
}
inline void CatTags2(std::span<TagItem> l, TagItem a, TagItem b) {
    CatTagList(l, {a, b});
}
inline void CatTags3(std::span<TagItem> l, TagItem a, TagItem b, TagItem c) {
    CatTagList(l, {a, b, c});
}
inline void CatTags4(std::span<TagItem> l, TagItem a, TagItem b, TagItem c, TagItem d) {
    CatTagList(l, {a, b, c, d});
}

} // namespace TagsUtils
